// The real terminal: shows the TextScreen with ncurses, reads keys through the KeyDecoder,
// and gives the terminal back as it found it on every way out of the program.
#pragma once

#include <array>
#include <chrono>
#include <deque>

#include "console/terminal/key_decoder.h"
#include "console/terminal/key_panel.h"
#include "console/terminal/terminal.h"
#include "console/terminal/text_screen.h"

struct screen;  // ncurses' SCREEN, kept out of this header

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
  using Cells = std::array<std::array<ScreenCell, TextScreen::Columns>, TextScreen::Rows>;
  using Clock = std::chrono::steady_clock;

  void setUpColors();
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
  void drawCell(int row, int column, const ScreenCell& cell);
  void placeCursor();
  void showSizeNotice();
  // The key panel right of the screen when the window has room for it (curses_key_panel.cpp).
  void drawKeyPanel();
  void hold(std::vector<KeyText> keys);
  // Waits at most timeoutMs (negative: without limit) for one byte and feeds it to the
  // decoders; false when none came.
  // Ends the program as a hang-up does when the input has ended or failed.
  int waitAndRead(int timeoutMs);
  bool readByte(int timeoutMs);
  void feedByte(std::uint8_t byte);
  // Whether a key is held or bytes are in, or come within withinMs.
  bool inputWaiting(int withinMs) const;
  // Rings a wanted bell once no input waits: a burst of refused keys rings once.
  void ringWantedBell();
  bool inputPending() const { return assembler_.pending() || decoder_.pending(); }

  screen* screen_ = nullptr;
  bool boldForBright_ = false;
  bool colors_ = false;

  // The screen as last presented, and what the terminal shows of it.
  // The console keeps its screen for the whole run, so it is read again, not copied, when
  // the window changes size or the terminal is taken over again.
  const TextScreen* wanted_ = nullptr;
  Cells drawn_{};
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  bool cursorVisible_ = false;
  int cursorShown_ = -1;  // the visibility last sent; -1 before the first
  bool redrawAll_ = true;
  bool tooSmall_ = false;

  // The key panel's rows, and whether they still have to be drawn: only when they change or
  // the whole window is drawn anew, never for a key that leaves them as they are.
  std::vector<KeyPanelRow> keyPanelRows_;
  bool keyPanelEnabled_ = true;
  bool keyPanelDue_ = true;

  // Input bytes become characters through the assembler in a UTF-8 locale, through the
  // locale's single-byte table otherwise.
  bool utf8Input_ = false;
  Utf8Assembler assembler_;
  KeyDecoder decoder_;
  Clock::time_point lastCharacter_{};
  // Decoded keys not yet delivered: keys wait here while the window is too small.
  std::deque<KeyText> held_;
  int escapeWindowMs_ = 0;
  bool bellWanted_ = false;
  // Whether Ctrl+Z stops the job (see jobControlPossible), and whether it was typed.
  bool jobControl_ = false;
  bool stopWanted_ = false;
};
