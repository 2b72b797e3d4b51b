// Two small input routines shared by the file commands and the composer.
#pragma once

#include <string>
#include <string_view>

class Console;

// Prints the prompt, staying on the line, reads one line and returns it with the letters
// a to z in capitals; every other character is returned as typed.
std::u32string askUpperLine(Console& console, std::string_view prompt);

// Waits for one key: its digit 0 to 9, or 0 for any other key. Echoes nothing.
int readDigitKey(Console& console);
