// The loader of the terminal's description: every control of the table comes from the
// installed description as the strings written out by hand for xterm have it (so a wrong
// name in the table, a capability read as another kind, or a string read from the wrong
// slot shows), a terminal without colours lacks what its entry lacks; delays are dropped
// where the terminal has flow control, the direct-colour terminals known by their RGB
// capability, the attributes a terminal cannot show with colours known from ncv.
#include "console/curses/terminal_strings.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <termcap.h>
#include <termios.h>

#include <string>
#include <utility>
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


TEST(TerminalStrings, DelaysAreDroppedUnlessTheEntryMarksThemAsNeeded) {
  struct Case {
    const char* text;
    const char* kept;
  };
  const Case cases[] = {
      {"\x1b[K$<3>", "\x1b[K"},
      {"\x1b[L$<2*>x", "\x1b[Lx"},
      {"\x1b[?5h$<100/>\x1b[?5l", "\x1b[?5h$<100/>\x1b[?5l"},
      {"$<1.5>a$<2>b", "ab"},
      {"costs $<less>", "costs $<less>"},  // no delay: kept as it is
      {"\x1b[H$<5", "\x1b[H$<5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(withoutOptionalDelays(c.text), c.kept);
  }
}

// Each case loads the terminal's installed description, as the editor does at its start.
TEST(TerminalStrings, TheWritersControlsFollowTheInstalledDescriptions) {
  struct Case {
    const char* type;
    bool padded;
    int directColorBits;
    bool boldWithoutColor;
    bool blinkWithoutColor;
  };
  const Case cases[] = {
      // vt100 asks for delays but has flow control: no pad character is sent.
      {"vt100", false, 0, false, false},
      // Without flow control the delay is made of pad characters.
      {"bitgraph", true, 0, false, false},
      {"xterm-256color", false, 0, false, false},
      {"xterm-direct", false, 8, false, false},
      {"linux-16color", false, 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    setenv("TERM", c.type, 1);
    std::string problem;
    ASSERT_TRUE(loadTerminalDescription(problem)) << problem;
    // As on a terminal of 38400 baud, where delays are long enough to be padded (the
    // test's output is no terminal and has no speed).
    ospeed = B38400;
    const TerminalControls controls = terminalControls();
    EXPECT_EQ(controls.clearToLineEnd.starts_with("\x1b[K"), true);
    EXPECT_EQ(controls.clearToLineEnd.size() > 3, c.padded) << controls.clearToLineEnd.size();
    EXPECT_EQ(controls.directColorBits, c.directColorBits);
    EXPECT_EQ(controls.boldWithoutColor, c.boldWithoutColor);
    EXPECT_EQ(controls.blinkWithoutColor, c.blinkWithoutColor);
    if (!c.padded) {
      EXPECT_EQ(controls.cursorAddress(3, 4), "\x1b[4;5H");
    }
  }
}

}  // namespace
