// The real terminal: shows the TextScreen through our own screen writer over the terminal's
// description (ncurses' terminfo layer; curses' own screen is not used), reads keys through
// the KeyDecoder, and gives the terminal back as it found it on every way out of the program.
#pragma once

#include <array>
#include <chrono>
#include <deque>
#include <memory>
#include <vector>

#include "console/terminal/key_decoder.h"
#include "console/terminal/key_panel.h"
#include "console/terminal/screen_writer.h"
#include "console/terminal/terminal.h"
#include "console/terminal/text_screen.h"

class CursesTerminal : public Terminal {
 public:
  // Takes over the terminal (raw keys, colours, full screen). Throws std::runtime_error
  // when standard input or output is no terminal or the terminal type is unknown.
  CursesTerminal();
  ~CursesTerminal() override;
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;

  void present(const TextScreen& screen) override;
  KeyText readKey(int timeoutMs) override;
  void bell() override;
  void showKeyPanel(const std::vector<KeyPanel>& sections) override;
  // Off (zozizavi --no-key-panel): nothing is ever drawn right of the screen.
  void setKeyPanelEnabled(bool enabled) { keyPanelEnabled_ = enabled; }

  // Gives the terminal back (modes, main screen, visible cursor). Safe to call more than
  // once; a later present() or readKey() takes the terminal over again.
  void restore();

 private:
  using Clock = std::chrono::steady_clock;

  // Raw keys, the full screen, the cursor shape and the Alt setting; the window's size.
  void takeTerminal();
  void readWindowSize();
  // After restore(): back to the program's modes, with everything to be drawn anew.
  bool takeOverAgainIfRestored();
  // Gives the terminal back, stops the job and, once it is continued, takes the terminal
  // again and draws everything anew.
  void suspend();
  // Draws the screen, or the notice while the window is too small.
  void showAgain();
  // Waits for the end of a burst of size changes, then draws once.
  void settleResize();
  void onResize();
  void draw();
  void showSizeNotice();
  // The hidden cursor's place moved to the first blinking cell, where there is one.
  void parkOnBlinkingCell(Frame& frame) const;
  // The frame through the writer, out to the terminal.
  void send(const Frame& frame);
  // Whether the link to the terminal is still carrying earlier frames: the answer to the
  // last status request not in yet, the terminal device's output queue, or the last
  // write's wait for room.
  bool linkBehind();
  // Whether the frame about to be sent carries a status request.
  bool statusRequestWanted() const;
  Clock::duration answerGivenUpAfter() const;
  // Whether the terminal has ever answered a status request.
  bool answersStatus() const { return statusAnswersSeen_ > 0; }
  // Takes the answers the decoder has counted.
  void noteStatusAnswers();
  // Waits at most withinMs for the answer to the status request on its way.
  void awaitAnswer(int withinMs);
  // The key panel right of the screen when the window has room for it (curses_key_panel.cpp).
  void drawKeyPanel(Frame& frame) const;
  void hold(std::vector<KeyText> keys);
  // Waits at most timeoutMs (negative: without limit) for input, a size change or a stop
  // request; the input's poll events, 0 when none came.
  short waitForInput(int timeoutMs);
  // Waits at most timeoutMs for bytes and feeds what came to the decoders; false when none
  // came. Ends the program as a hang-up does when the input has ended or failed.
  bool readBytes(int timeoutMs);
  void feedByte(std::uint8_t byte);
  // Whether a key is held or bytes are in, or come within withinMs.
  bool inputWaiting(int withinMs) const;
  // Rings a wanted bell once no input waits: a burst of refused keys rings once.
  void ringWantedBell();
  bool inputPending() const { return assembler_.pending() || decoder_.pending(); }

  // The terminal's controls as its description gives them: the writer's copy, and the
  // strings this terminal sends itself on taking and giving back the terminal.
  TerminalControls controls_;
  std::unique_ptr<ScreenWriter> writer_;
  int rows_ = 0;
  int columns_ = 0;

  // The screen as last presented. The console keeps its screen for the whole run, so it is
  // read again, not copied, when the window changes size or the terminal is taken over again.
  const TextScreen* wanted_ = nullptr;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  bool cursorVisible_ = false;
  bool tooSmall_ = false;
  // A frame presented while typed-ahead keys were still held, or while the link was still
  // carrying the frames before: it is drawn once the keys are taken and the link has room,
  // before the next wait for input, so that a paste or a key held on a slow line draws
  // the newest screen rather than every one.
  bool framePending_ = false;
  // How long the last frame's write took to be taken, and when it ended.
  Clock::duration lastWriteTook_{};
  Clock::time_point lastWriteEnded_{};
  // Status requests: whether the terminal may be asked, the request on its way (when it
  // went, with how many bytes), how long the last answer took, how many answers came.
  bool asksStatus_ = false;
  int unansweredRequests_ = 0;
  bool statusAsked_ = false;
  Clock::time_point statusAskedAt_{};
  std::size_t statusAskedBytes_ = 0;
  std::size_t bytesSinceAsked_ = 0;
  Clock::duration lastAnswerTook_{};
  std::uint64_t statusAnswersSeen_ = 0;
  // While the last frame goes before the terminal is given back: it asks nothing.
  bool givingBack_ = false;

  // The key panel's rows; the writer sends them only when they change.
  std::vector<KeyPanelRow> keyPanelRows_;
  bool keyPanelEnabled_ = true;

  // Input bytes become characters through the assembler in a UTF-8 locale, through the
  // locale's single-byte table otherwise.
  bool utf8Input_ = false;
  Utf8Assembler assembler_;
  KeyDecoder decoder_;
  Clock::time_point lastCharacter_{};
  // When the Esc came that a status answer may be right behind.
  Clock::time_point escapeBeforeAnswer_{};
  // Decoded keys not yet delivered: keys wait here while the window is too small.
  std::deque<KeyText> held_;
  int escapeWindowMs_ = 0;
  bool bellWanted_ = false;
  // Whether Ctrl+Z stops the job (see jobControlPossible), and whether it was typed.
  bool jobControl_ = false;
  bool stopWanted_ = false;
};
