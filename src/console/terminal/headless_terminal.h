// A terminal that shows nothing and has no keyboard, for drawing a screen into a
// TextScreen that a program then prints as text.
#pragma once

#include <stdexcept>

#include "console/terminal/terminal.h"

class HeadlessTerminal : public Terminal {
 public:
  void present(const TextScreen&) override {}
  KeyText readKey(int) override { throw std::logic_error("no keyboard without a terminal"); }
  void bell() override {}
};
