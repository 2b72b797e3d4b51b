// The loader of the terminal's description: every control of the table comes from the
// installed description as the strings written out by hand for xterm have it (so a wrong
// name in the table, a capability read as another kind, or a string read from the wrong
// slot shows), and a terminal without colours or with more lacks what its entry lacks.
#include "console/curses/terminal_strings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <variant>

#include "xterm_controls.h"

namespace {

// Loads the description of the terminal type; once a test, as the programs load it once.
TerminalControls loaded(const char* type) {
  ::setenv("TERM", type, 1);
  std::string problem;
  EXPECT_TRUE(loadTerminalDescription(problem)) << type << ": " << problem;
  return terminalControls();
}

// Compares one control of two sets, by its kind; functions on parameters the writer uses.
struct SameControl {
  const TerminalControls& got;
  const TerminalControls& expected;
  std::string_view name;

  void operator()(bool TerminalControls::*slot) const { EXPECT_EQ(got.*slot, expected.*slot) << name; }
  void operator()(int TerminalControls::*slot) const { EXPECT_EQ(got.*slot, expected.*slot) << name; }
  void operator()(std::string TerminalControls::*slot) const {
    EXPECT_EQ(got.*slot, expected.*slot) << name;
  }
  void operator()(std::function<std::string(int)> TerminalControls::*slot) const {
    ASSERT_EQ(static_cast<bool>(got.*slot), static_cast<bool>(expected.*slot)) << name;
    if (!(got.*slot)) return;
    for (const int n : {0, 1, 7}) EXPECT_EQ((got.*slot)(n), (expected.*slot)(n)) << name << " " << n;
  }
  void operator()(std::function<std::string(int, int)> TerminalControls::*slot) const {
    ASSERT_EQ(static_cast<bool>(got.*slot), static_cast<bool>(expected.*slot)) << name;
    if (!(got.*slot)) return;
    for (const auto& [first, second] : {std::pair{0, 0}, std::pair{3, 7}, std::pair{23, 79}}) {
      EXPECT_EQ((got.*slot)(first, second), (expected.*slot)(first, second))
          << name << " " << first << "," << second;
    }
  }
};

void expectSameControls(const TerminalControls& got, const TerminalControls& expected) {
  for (const TerminalControl& control : TerminalControlTable) {
    std::visit(SameControl{got, expected, control.name}, control.slot);
  }
}

TEST(TerminalStrings, XtermAsItsDescriptionHasIt) {
  expectSameControls(loaded("xterm"), xtermControls(8));
}

TEST(TerminalStrings, Xterm256ColorAsItsDescriptionHasIt) {
  const TerminalControls controls = loaded("xterm-256color");
  expectSameControls(controls, xtermControls(256));
  // Beyond the eight colours both descriptions share.
  for (const int color : {8, 15, 16, 255}) {
    EXPECT_EQ(controls.foreground(color), xtermControls(256).foreground(color)) << color;
  }
}

// vt100: no colours, no erase in the pen's colour, no column address, yet the character
// sets to make ready (the one capability xterm's entry lacks).
TEST(TerminalStrings, Vt100LacksWhatItsEntryLacks) {
  const TerminalControls controls = loaded("vt100");
  EXPECT_EQ(controls.colors, 0);
  EXPECT_FALSE(controls.foreground);
  EXPECT_FALSE(controls.backColorErase);
  EXPECT_FALSE(controls.columnAddress);
  EXPECT_TRUE(controls.autoMargins);
  EXPECT_TRUE(controls.eatsNewlineGlitch);
  EXPECT_EQ(controls.characterSets, "\x1b(B\x1b)0");
  EXPECT_EQ(controls.cursorAddress(23, 79), "\x1b[24;80H");
}

}  // namespace
