// A console on a scripted terminal, for the tests of the console and its entry editor.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/terminal/console.h"
#include "scripted_terminal.h"

struct ConsoleFixture : ::testing::Test {
  ScriptedTerminal terminal;
  Console console{terminal};
  // The row's text, right-trimmed.
  std::string row(int r) const { return trimmedRow(console.screen(), r); }
};
