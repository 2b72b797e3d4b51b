// Control strings of the terminal that curses has set up, read from its loaded terminfo
// entry as they are: looking one up by name (tigetstr) makes curses build a sorted table
// of every capability name first, 8 kB kept for the rest of the run.
#pragma once

#include <string>

enum class TerminalCapability {
  CursorAddress,     // cup: place the cursor
  ExitAttributes,    // sgr0: plain text again
  CursorNormal,      // cnorm: the cursor shown as usual
  ExitFullScreen,    // rmcup: back from the full-screen mode
  CursorStyle,       // Ss, an extension: set the cursor's shape
  CursorStyleReset,  // Se, an extension: the terminal's own cursor shape again
};

// The terminal's string, or nullptr when it has none (absent or cancelled in its entry)
// or no terminal is set up.
const char* terminalString(TerminalCapability capability);

// The terminal's string with its parameters filled in ("\x1b[24;1H" for the cursor
// address with 23 and 0); empty when the terminal has no such string.
std::string terminalString(TerminalCapability capability, int first, int second = 0);
