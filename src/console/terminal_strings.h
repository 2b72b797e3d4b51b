// Control strings of the terminal that curses has set up, read from its loaded terminfo
// entry as they are: looking one up by name (tigetstr) makes curses build a sorted table
// of every capability name first, 8 kB kept for the rest of the run.
#pragma once

enum class TerminalCapability {
  CursorAddress,   // cup: place the cursor
  ExitAttributes,  // sgr0: plain text again
  CursorNormal,    // cnorm: the cursor shown as usual
  ExitFullScreen,  // rmcup: back from the full-screen mode
};

// The terminal's string, or nullptr when it has none (absent or cancelled in its entry)
// or no terminal is set up.
const char* terminalString(TerminalCapability capability);
