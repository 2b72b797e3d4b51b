// xterm's control strings as its terminfo entry has them, filled in by hand for the tests of
// the screen writer, with 8 colours (xterm) or 256 (xterm-256color); the test of the
// terminal's loader checks them against the installed description.
#pragma once

#include <string>

#include "console/terminal/terminal_controls.h"

inline std::string csi(int n, char final) { return "\x1b[" + std::to_string(n) + final; }

// xterm as its description has it, with 8 colours or 256. Each string is built, then moved
// in: g++ 12 at -O3 warns falsely (-Wrestrict) on assigning a literal to a string.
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
  c.cursorHome = std::string("\x1b[H");
  c.carriageReturn = std::string("\r");
  c.cursorRight = std::string("\x1b[C");
  c.cursorLeft = std::string("\b");
  c.cursorUp = std::string("\x1b[A");
  c.cursorDown = std::string("\n");
  c.clearScreen = std::string("\x1b[H\x1b[2J");
  c.clearToLineEnd = std::string("\x1b[K");
  c.exitAttributes = std::string("\x1b(B\x1b[m");
  c.bold = std::string("\x1b[1m");
  c.blink = std::string("\x1b[5m");
  c.foreground = [](int n) { return n < 8 ? csi(30 + n, 'm') : n < 16 ? csi(90 + n - 8, 'm') : "\x1b[38;5;" + std::to_string(n) + "m"; };
  c.background = [](int n) { return n < 8 ? csi(40 + n, 'm') : "\x1b[48;5;" + std::to_string(n) + "m"; };
  c.colors = colors;
  // xterm-256color's entry says 65536; the description's table of numbers holds 32767 at most.
  c.colorPairs = colors == 8 ? 64 : 32767;
  c.backColorErase = true;
  c.autoMargins = true;
  c.eatsNewlineGlitch = true;
  c.cursorInvisible = std::string("\x1b[?25l");
  c.cursorVisible = std::string("\x1b[?12l\x1b[?25h");
  c.originalColors = std::string("\x1b[39;49m");
  c.enterFullScreen = std::string("\x1b[?1049h\x1b[22;0;0t");
  c.exitFullScreen = std::string("\x1b[?1049l\x1b[23;0;0t");
  c.scrollRegion = [](int top, int bottom) {
    return "\x1b[" + std::to_string(top + 1) + ";" + std::to_string(bottom + 1) + "r";
  };
  c.exitInsertMode = std::string("\x1b[4l");
  c.keypadOff = std::string("\x1b[?1l\x1b>");
  c.bell = std::string("\a");
  c.cursorStyle = [](int shape) { return csi(shape, ' ') + "q"; };
  c.cursorStyleReset = std::string("\x1b[2 q");
  return c;
}

// xterm-direct: colour numbers below 8 are the ANSI colours, the others RGB values, sent as
// its entry sends them ("\x1b[38:2::255:255:255m" for white); or as xterm-direct2 and
// kitty-direct send them, without the empty colour-space field ("\x1b[38:2:255:255:255m"),
// the form libvterm reads.
inline TerminalControls xtermDirectControls(bool colorSpaceField = true) {
  TerminalControls c = xtermControls(256);
  auto direct = [colorSpaceField](char ground, int n) {
    if (n < 8) return csi(ground == '3' ? 30 + n : 40 + n, 'm');
    std::string sequence = "\x1b[";
    sequence += ground;
    sequence += colorSpaceField ? "8:2::" : "8:2:";
    sequence += std::to_string(n >> 16) + ":" + std::to_string((n >> 8) & 255) + ":" +
                std::to_string(n & 255) + "m";
    return sequence;
  };
  c.foreground = [direct](int n) { return direct('3', n); };
  c.background = [direct](int n) { return direct('4', n); };
  c.colors = 1 << 24;
  c.directColorBits = 8;
  return c;
}
