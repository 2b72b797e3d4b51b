// Turns the characters a terminal sends into PC key texts. Plain characters pass through;
// the escape sequences of xterm and its kin, the Linux console and rxvt become character 0
// plus the PC scan code; anything without a PC equivalent (mouse reports, paste markers,
// unknown sequences) is dropped whole, so it never arrives half-typed. The bytes of UTF-8
// input are put together into characters first.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/terminal.h"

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
};

// Assembles the bytes of UTF-8 input into code points. A malformed byte is dropped alone
// (with any character it breaks off), so the characters after it come through.
class Utf8Assembler {
 public:
  // The code point the byte completes, if any.
  std::optional<char32_t> feed(std::uint8_t byte);
  // True while a character waits for its further bytes.
  bool pending() const { return bytesLeft_ > 0; }
  // No further byte came in time: the unfinished character is dropped.
  void reset() { bytesLeft_ = 0; }

 private:
  char32_t value_ = 0;
  char32_t minimum_ = 0;  // the smallest value of this length, to refuse overlong forms
  int bytesLeft_ = 0;
};
