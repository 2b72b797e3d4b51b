// The terminal's description (terminfo), loaded once: the control strings the screen writer
// is given, and the few the real terminal sends itself when it takes the terminal and gives
// it back. Every string comes ready to send, its padding done. Read from the loaded entry
// as it is: looking one up by name (tigetstr) makes the library build a sorted table of
// every capability name first, 8 kB kept for the rest of the run.
#pragma once

#include <string>
#include <string_view>

#include "console/terminal/terminal_controls.h"

enum class TerminalCapability {
  CursorAddress,     // cup: place the cursor
  ExitAttributes,    // sgr0: plain text again
  OriginalColors,    // op: the terminal's own colours again
  CursorNormal,      // cnorm: the cursor shown as usual
  EnterFullScreen,   // smcup: the full-screen mode (the alternate screen)
  ExitFullScreen,    // rmcup: back from the full-screen mode
  CharacterSets,     // enacs: the alternate character set made ready, the normal one in use
  ScrollRegion,      // csr: the rows that scroll
  ExitInsertMode,    // rmir: characters written replace, not push aside
  KeypadOff,         // rmkx: the cursor keys in their usual mode
  ClearToLineEnd,    // el
  Bell,              // bel
  CursorStyle,       // Ss, an extension: set the cursor's shape
  CursorStyleReset,  // Se, an extension: the terminal's own cursor shape again
};

// Loads the description of the terminal that TERM names for standard output; false, with
// the reason in problem, when there is none.
bool loadTerminalDescription(std::string& problem);

// The terminal's string, empty when it has none (absent or cancelled in its entry) or no
// description is loaded.
std::string terminalString(TerminalCapability capability);
// The terminal's string with its parameters filled in ("\x1b[24;1H" for the cursor address
// with 23 and 0); empty when the terminal has no such string.
std::string terminalString(TerminalCapability capability, int first, int second = 0);

// The size the description gives, for a terminal that cannot tell its own; 0 where it
// gives none.
int describedLines();
int describedColumns();

// A terminal with flow control (xon) stops the sender itself while it is busy, so the
// delays its strings ask for ("$<3>", "$<2*>") are dropped, as curses drops them there;
// one the entry marks as needed even then ("$<100/>") stays.
std::string withoutOptionalDelays(std::string_view text);

// Everything the screen writer uses, from the loaded description.
TerminalControls terminalControls();
