// The program's small built-in command interpreter, drawn on the console.
#pragma once

#include <string_view>

#include "console/terminal/console.h"

// DIR with an optional wildcard pattern and /P, on the current folder only; no system shell
// is ever started.
void runShellCommand(Console& console, std::string_view commandText);
