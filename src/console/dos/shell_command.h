// The program's small built-in command interpreter, drawn on the console.
#pragma once

#include <string_view>

#include "console/terminal/console.h"

// How a listing ended: all of it shown, or broken off at a /P prompt with Ctrl+C or Esc (a
// folder others may fill can make it endless).
enum class ListingEnd { Whole, BrokenOff };

// DIR with an optional wildcard pattern and /P, on the current folder only; no system shell
// is ever started.
ListingEnd runShellCommand(Console& console, std::string_view commandText);
