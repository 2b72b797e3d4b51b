// xterm's control strings as its terminfo entry has them, filled in by hand for the tests of
// the screen writer, with 8 colours (xterm) or 256 (xterm-256color).
#pragma once

#include <string>

#include "console/terminal/terminal_controls.h"

inline std::string csi(int n, char final) { return "\x1b[" + std::to_string(n) + final; }

// xterm as its description has it, with 8 colours or 256.
inline TerminalControls xtermControls(int colors = 8) {
  TerminalControls c;
  c.cursorAddress = [](int row, int column) {
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
  };
  c.columnAddress = [](int column) { return csi(column + 1, 'G'); };
  c.rowAddress = [](int row) { return csi(row + 1, 'd'); };
  c.cursorRightBy = [](int n) { return csi(n, 'C'); };
  c.cursorLeftBy = [](int n) { return csi(n, 'D'); };
  c.cursorUpBy = [](int n) { return csi(n, 'A'); };
  c.cursorDownBy = [](int n) { return csi(n, 'B'); };
  c.cursorHome = "\x1b[H";
  c.carriageReturn = "\r";
  c.cursorRight = "\x1b[C";
  c.cursorLeft = "\b";
  c.cursorUp = "\x1b[A";
  c.cursorDown = "\n";
  c.clearScreen = "\x1b[H\x1b[2J";
  c.clearToLineEnd = "\x1b[K";
  c.exitAttributes = "\x1b(B\x1b[m";
  c.bold = "\x1b[1m";
  c.blink = "\x1b[5m";
  c.foreground = [](int n) { return n < 8 ? csi(30 + n, 'm') : n < 16 ? csi(90 + n - 8, 'm') : "\x1b[38;5;" + std::to_string(n) + "m"; };
  c.background = [](int n) { return n < 8 ? csi(40 + n, 'm') : "\x1b[48;5;" + std::to_string(n) + "m"; };
  c.colors = colors;
  c.colorPairs = colors == 8 ? 64 : 65536;
  c.backColorErase = true;
  c.autoMargins = true;
  c.eatsNewlineGlitch = true;
  c.cursorInvisible = "\x1b[?25l";
  c.cursorVisible = "\x1b[?12l\x1b[?25h";
  return c;
}

