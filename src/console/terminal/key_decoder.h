// Turns the characters a terminal sends into PC key texts. Plain characters pass through;
// the escape sequences of xterm and its kin, the Linux console and rxvt become character 0
// plus the PC scan code; anything without a PC equivalent (mouse reports, paste markers,
// unknown sequences) is dropped whole, so it never arrives half-typed. The bytes of UTF-8
// input are put together into characters first, by the Utf8Assembler of utf8.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/terminal/terminal.h"
#include "console/text/utf8.h"

class KeyDecoder {
 public:
  // Takes the next character read from the terminal and returns the keys it completes:
  // none while an escape sequence is still open, usually one, at most two.
  std::vector<KeyText> feed(char32_t c);
  // Called when no further character came within the escape window: a lone Esc becomes
  // the Esc key, an unfinished sequence is dropped.
  std::vector<KeyText> timeout();
  // True while characters wait for the rest of an escape sequence.
  bool pending() const { return state_ != State::Ground; }
  // How many answers to a status request (CSI 5 n, answered CSI 0 n: "in order") came so
  // far. They are no keys; the terminal sends one once it has shown everything before the
  // request.
  std::uint64_t statusAnswers() const { return statusAnswers_; }

 private:
  enum class State {
    Ground,
    Escape,        // after ESC
    EscapeEscape,  // after ESC ESC: rxvt sends Alt with a function key this way
    Csi,           // after ESC [
    Ss3,           // after ESC O
    LinuxFunction, // after ESC [ [ (F1 to F5 of the Linux console)
    Mouse,         // after ESC [ M: three bytes of a mouse report follow
  };

  void feedGround(char32_t c, std::vector<KeyText>& keys);
  void feedEscape(char32_t c, std::vector<KeyText>& keys);
  void startSequence(State state, bool alt);
  void appendParameter(char32_t c);
  KeyText finishCsi(char32_t final);
  KeyText finishSs3(char32_t final);

  State state_ = State::Ground;
  // Parameter and intermediate characters of the open sequence, kept up to a limit.
  std::string parameters_;
  bool overlong_ = false;
  // The sequence came behind an extra ESC, which means Alt.
  bool alt_ = false;
  int mouseBytesLeft_ = 0;
  std::uint64_t statusAnswers_ = 0;
};
