// The menu composer: the codes that key sequences store, the keys it drops, the menu lines
// with their trailing blanks, and the typed jump target.
#include "editor/composer.h"

#include <gtest/gtest.h>

#include <string>

#include "console/terminal/console.h"
#include "console/terminal/moxsubs.h"
#include "session/session.h"
#include "support/scripted_session.h"
#include "support/scripted_terminal.h"

namespace {

struct ComposerFixture : ::testing::Test, ScriptedSession {

  ComposerFixture() {
    session.workspace.robotCount = 3;
    session.workspace.robot(2).program.at(5, 7) = 41;
  }

  // Rows 23 and 24 full of X, so the screen shows how far each line and its blanks reach.
  void fillMenuRows() {
    for (const int row : {23, 24}) {
      console.locate(row, 1);
      console.printText(std::string(80, 'X'), Then::Stay);
    }
  }
};

struct ComposeCase {
  const char* keys;
  int code;
};

// Every menu path, some with keys the menus must drop mixed in (Q, Esc, Enter, 0 and
// digits beyond a menu's range).
constexpr ComposeCase ComposeCases[] = {
    // commands, each with a direction
    {"111", 1},
    {"114", 4},
    {"1211", 5},
    {"1224", 80},
    {"1234", 84},
    {"131", 9},
    {"144", 16},
    {"151", 17},
    {"162", 26},
    {"173", 31},
    {"184", 36},
    {"192", 38},
    {"194", 40},
    {"120" "4" "3" "5" "0" "2", 82},
    {"19" "9" "3", 39},
    // IF statements, each with a branch
    {"2111", 42},
    {"2122", 45},
    {"2152", 51},
    {"2212", 53},
    {"2242", 59},
    {"2311", 66},
    {"2342", 73},
    {"2411", 60},
    {"2422", 63},
    {"2431", 64},
    {"24" "4" "31", 64},
    {"4" "0" "2" "5" "1" "6" "2" "3" "2", 45},
    // miscellaneous
    {"31", 99},
    {"33", 100},
    {"34", 0},
    {"q\r\x1b" "34", 0},
    {"321", 21},
    {"324", 24},
    {"32" "5" "4", 24},
    {"35" "16\r9\r", 269},
    {"35" "1\r1\r", 111},
    {"3" "6" "5" "1\r1\r", 111},
    {"35" "0\r17\r16\r" "10\r\r9\r", 269},
    {"35" "2.5\r1\r", 126},
    {"35" "-3\r3\r0\r4\r", 134},
};

TEST_F(ComposerFixture, StoresTheCodeOfEveryMenuPath) {
  for (const ComposeCase& c : ComposeCases) {
    terminal.type(c.keys);
    const InstructionCode code = composeInstruction(session, 2, 5, 7);
    EXPECT_EQ(code, c.code) << "keys " << c.keys;
    EXPECT_EQ(session.workspace.robot(2).program.at(5, 7), c.code) << "keys " << c.keys;
    // The composer ends on the last answer and takes no key more.
    EXPECT_EQ(terminal.keysLeft(), 0u) << "keys " << c.keys;
    while (terminal.keysLeft() > 0) terminal.readKey(0);
  }
}

TEST_F(ComposerFixture, ChangesOnlyTheCellItWasGiven) {
  const Robot before = session.workspace.robot(2);
  terminal.type("1111");
  composeInstruction(session, 2, 16, 9);
  Robot expected = before;
  expected.program.at(16, 9) = 1;
  EXPECT_EQ(session.workspace.robot(2), expected);
  EXPECT_EQ(session.workspace.robot(1), Robot{});
}

TEST_F(ComposerFixture, CursorKeysAndEscapeDoNotLeaveIt) {
  terminal.pressExtended(scan::Up).type("\x1bQq").pressExtended(scan::F1).type("34");
  EXPECT_EQ(composeInstruction(session, 1, 1, 1), 0);
  EXPECT_EQ(terminal.keysLeft(), 0u);
}

// A fractional jump target that lands exactly between two codes goes to the even one.
TEST_F(ComposerFixture, HalfwayJumpCodesRoundToEven) {
  const ComposeCase cases[] = {
      {"35" "1\r1.5\r", 112},   // 111.5
      {"35" "1\r2.5\r", 112},   // 112.5
      {"35" "1.25\r1\r", 114},  // 113.5
      {"35" "1.75\r1\r", 118},  // 118.5
      {"35" "1\r1.25\r", 111},  // 111.25
  };
  for (const ComposeCase& c : cases) {
    terminal.type(c.keys);
    EXPECT_EQ(composeInstruction(session, 1, 2, 2), c.code) << c.keys;
  }
}

struct MenuScreen {
  const char* keys;  // the keys before the composer waits for the next answer
  const char* row23;
  int row23Width;
  // Empty: row 24 is not touched.
  const char* row24;
  int row24Width;
};

constexpr MenuScreen MenuScreens[] = {
    {"", " 1-COMMANDS  2-IF STATEMENTS  3-MISCELLANEOUS", 75, "", 0},
    {"1", "1-ATTACK  2-MOVE  3-L.TURN  4-R.TURN  5-RANDOM TURN  6-RANDOM SPIN", 74,
     "7-OVERBURN ON  8-OVERBURN OFF  9-TOGLE OVERBURN", 47},
    {"12", "1-MOVE  2-SIDESLIP 'L'  3-SIDESLIP 'R'", 74, "", 74},
    {"11", "PROGRAM CURSOR DESTINATION:  1-UP  2-RIGHT  3-DOWN  4-LEFT", 74, "", 74},
    {"2", "1-STATUS  2-ENEMY  3-FRIEND  4-OBSTACLE", 74, "", 0},
    {"21", "1-OVERBURN  2-ARMOR<=5%  3-ARMOR<=10%  4-ARMOR<=25%  5-ARMOR<=50%", 73, "", 0},
    {"22", "1-ENEMY HERE  2-ENEMY THERE'F'  3-ENEMY THERE'L'  4-ENEMY THERE'R'", 73, "", 0},
    {"23", "FR.=FRIEND  1-FR.HERE  2-FR.THERE'F'  3-FR.THERE'L'  4-FR.THERE'R'", 73, "", 0},
    {"24", "1-OBSTACLE 'F'  2-OBSTACLE 'L'  3-OBSTACLE 'R'", 73, "", 0},
    {"241", "1-YES=RIGHT, NO=DOWN    2-YES=DOWN, NO=RIGHT", 74, "", 0},
    {"3", "1-DESTRUCT  2-CONNECTOR  3-RANDOM (R/D)  4-BLANK  5-GOTO X,Y", 74, "", 0},
    {"32", "PROGRAM CURSOR DESTINATION:  1-UP  2-RIGHT  3-DOWN  4-LEFT", 73, "", 0},
};

std::string paddedTo(const std::string& text, int width, char filler = ' ') {
  std::string row = text;
  row.resize(static_cast<std::size_t>(width), filler);
  return row;
}

// Every run draws the group line first, so a shorter menu line shows over its blanks.
std::string expectedRow23(const std::string& text, int width) {
  std::string row = paddedTo(" 1-COMMANDS  2-IF STATEMENTS  3-MISCELLANEOUS", 75);
  row = paddedTo(row, 80, 'X');
  return paddedTo(text, width) + row.substr(static_cast<std::size_t>(width));
}

TEST_F(ComposerFixture, DrawsEachMenuWithItsBlanksOnRows23And24) {
  for (const MenuScreen& m : MenuScreens) {
    fillMenuRows();
    terminal.type(m.keys);
    EXPECT_THROW(composeInstruction(session, 1, 1, 1), ScriptExhausted) << m.keys;
    EXPECT_EQ(console.screen().rowText(23), expectedRow23(m.row23, m.row23Width)) << m.keys;
    EXPECT_EQ(console.screen().rowText(24),
              paddedTo(paddedTo(m.row24, m.row24Width), 80, 'X'))
        << m.keys;
  }
}

TEST_F(ComposerFixture, MenusAppearInTheColourTheEditorLeft) {
  console.setColor(30);
  terminal.type("2");
  EXPECT_THROW(composeInstruction(session, 1, 1, 1), ScriptExhausted);
  for (int column = 1; column <= 74; ++column) {
    ASSERT_EQ(console.screen().cell(23, column).color, 30) << "column " << column;
  }
}

TEST_F(ComposerFixture, TypesTheJumpTargetJustAfterEachColon) {
  fillMenuRows();
  terminal.type("35" "7");
  EXPECT_THROW(composeInstruction(session, 1, 1, 1), ScriptExhausted);
  EXPECT_EQ(console.screen().rowText(23),
            expectedRow23("PROGRAM CURSOR DESTINATION 'X' (1 TO 16):? 7", 74));
  // Row 24 keeps what was there until the entry ends.
  EXPECT_EQ(console.screen().rowText(24), std::string(80, 'X'));

  fillMenuRows();
  terminal.type("35" "7\r" "4");
  EXPECT_THROW(composeInstruction(session, 1, 1, 1), ScriptExhausted);
  EXPECT_EQ(console.screen().rowText(23).substr(0, 75),
            paddedTo("PROGRAM CURSOR DESTINATION 'Y' (1 TO 9):? 4", 75));
}

TEST_F(ComposerFixture, AsksForAnOutOfRangeColumnAgainOnAFreshLine) {
  terminal.type("35" "17\r");
  EXPECT_THROW(composeInstruction(session, 1, 1, 1), ScriptExhausted);
  // The column line is drawn again over the refused answer, the "1" of 17 and all.
  EXPECT_EQ(console.screen().rowText(23).substr(0, 75),
            paddedTo("PROGRAM CURSOR DESTINATION 'X' (1 TO 16):?", 75));
}

TEST(ReadDigitKey, GivesTheDigitOrZero) {
  struct KeyCase {
    KeyText key;
    int digit;
  };
  const KeyCase cases[] = {
      {U"0", 0},          {U"1", 1},          {U"9", 9},       {U"a", 0},
      {U"\r", 0},         {U"\x1b", 0},       {U" ", 0},       {extendedKey(scan::Up), 0},
      {extendedKey(scan::Alt1), 0},
  };
  for (const KeyCase& c : cases) {
    ScriptedTerminal term;
    Console console(term);
    term.press(c.key);
    EXPECT_EQ(readDigitKey(console), c.digit);
    EXPECT_EQ(console.screen().rowText(1), std::string(80, ' ')) << "it echoes nothing";
  }
}

}  // namespace
