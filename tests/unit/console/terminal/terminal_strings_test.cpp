// The writer's controls as the installed descriptions give them: delays dropped where the
// terminal has flow control, the direct-colour terminals known by their RGB capability, the
// attributes a terminal cannot show with colours known from ncv.
#include "console/curses/terminal_strings.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <termcap.h>
#include <termios.h>

#include <string>

namespace {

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
