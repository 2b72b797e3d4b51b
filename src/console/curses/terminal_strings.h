// The terminal's description (terminfo), loaded once: the control strings the screen writer
// is given and the few the real terminal sends itself when it takes the terminal and gives
// it back, all of TerminalControlTable. Every string comes ready to send, its padding done.
// Read from the loaded entry as it is: looking one up through tigetstr makes the library
// build a sorted table of every capability name first, 8 kB kept for the rest of the run.
#pragma once

#include <string>
#include <string_view>

#include "console/terminal/terminal_controls.h"

// Loads the description of the terminal that TERM names for standard output; false, with
// the reason in problem, when there is none.
[[nodiscard]] bool loadTerminalDescription(std::string& problem);

// The size the description gives, for a terminal that cannot tell its own; 0 where it
// gives none.
int describedLines();
int describedColumns();

// A terminal with flow control (xon) stops the sender itself while it is busy, so the
// delays its strings ask for ("$<3>", "$<2*>") are dropped, as curses drops them there;
// one the entry marks as needed even then ("$<100/>") stays.
std::string withoutOptionalDelays(std::string_view text);

// Every control of TerminalControlTable, from the loaded description; none when no
// description is loaded.
TerminalControls terminalControls();
