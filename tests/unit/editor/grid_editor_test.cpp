// The grid editor on a scripted terminal: the screen it draws, the cursor moves at the
// edges, direct input and its refusals, the menu-select road, and the redraw rules.
#include "editor/grid_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "codes/instruction_codes.h"
#include "console/terminal/console.h"
#include "console/terminal/key_panel.h"
#include "session/session.h"
#include "support/no_versions.h"
#include "support/scripted_session.h"
#include "support/scripted_terminal.h"

namespace {

// Joins the test base with a scripted session. A test queues keys on the terminal and then runs
// editProgram. A script ending in Q lets the editor return; one that runs dry throws
// ScriptExhausted, which leaves the screen as it stands while the editor waits for a key.
struct GridEditorFixture : ::testing::Test, ScriptedSession {

  // Fills robot 2 with the code x + y, from 2 at (1, 1) to 25 at (16, 9). Robot 1 stays at its
  // defaults, so a write to the wrong robot can be noticed.
  GridEditorFixture() {
    session.workspace.robotCount = 2;
    for (int x = 1; x <= ProgramColumns; ++x) {
      for (int y = 1; y <= ProgramRows; ++y) {
        session.workspace.robot(2).program.at(x, y) = static_cast<InstructionCode>(x + y);
      }
    }
  }

  RobotProgram& program() { return session.workspace.robot(2).program; }
  const TextScreen& screen() const { return console.screen(); }

  // The one grid cell shown in the cursor colour, found on the screen.
  std::pair<int, int> cursorOnScreen() const {
    // Grid coordinates start at 1, so (0, 0) means that no cursor cell was found.
    std::pair<int, int> found{0, 0};
    for (int x = 1; x <= ProgramColumns; ++x) {
      for (int y = 1; y <= ProgramRows; ++y) {
        // Cell (x, y) sits on screen row 2y + 4 with its first digit in column 4x + 1: (1, 1) is
        // row 6, column 5, and (16, 9) is row 22, column 65. One column per cell is enough to tell
        // the colour.
        if (screen().cell(2 * y + 4, 4 * x + 1).color == 30) {
          // Checked before the assignment, so a second cell in the cursor colour fails the test
          // while the search goes on.
          EXPECT_EQ(found, std::make_pair(0, 0)) << "two cursor cells";
          found = {x, y};
        }
      }
    }
    return found;
  }

  // The four columns a cell owns.
  std::string cellText(int x, int y) const {
    // The cell starts at column 4x, the place of the sign. substr counts from 0, hence 4x - 1:
    // cell (16, 9) is read from offset 63, which is columns 64 to 67.
    return screen().rowText(2 * y + 4).substr(static_cast<std::size_t>(4 * x - 1), 4);
  }
};

TEST_F(GridEditorFixture, DrawsTheHeadingsTheGridAndTheDescription) {
  program().at(1, 1) = 3;
  program().at(16, 9) = 269;
  terminal.type("2\r" "2\r" "Q");
  editProgram(session);

  EXPECT_EQ(trimmedRow(screen(), 1), "PROGRAM OF ROBOT # 2     (Press 'Q' to return to menu)");
  EXPECT_EQ(trimmedRow(screen(), 2),
            "For instructions and descriptions of number codes see file 'MOX.TXT'");
  EXPECT_EQ(trimmedRow(screen(), 3), "TO SAVE OR LOAD A PROGRAM YOU MUST RETURN TO THE MAIN MENU.");
  EXPECT_EQ(trimmedRow(screen(), 4),
            "CURSOR KEYS-MOVE CURSOR    Q-RETURN TO MENU    SPACE-EDIT PROGRAM ELEMENT");
  for (int column = 1; column <= 74; ++column) EXPECT_EQ(screen().cell(1, column).color, 7);

  const std::string headers = screen().rowText(5);
  // Each column heading starts at the same offset as its cells, 4x - 1: 3 for x = 1, 35 for x = 9,
  // 63 for x = 16. From 10 on the heading fills all four columns.
  EXPECT_EQ(headers.substr(3, 3), " 1:");
  EXPECT_EQ(headers.substr(7, 3), " 2:");
  EXPECT_EQ(headers.substr(35, 3), " 9:");
  EXPECT_EQ(headers.substr(39, 4), " 10:");
  EXPECT_EQ(headers.substr(63, 4), " 16:");
  // Columns 66 and 67 hold the "6" and the colon of the last heading, so the colour must reach its
  // end.
  EXPECT_EQ(screen().cell(5, 66).color, 3);
  EXPECT_EQ(screen().cell(5, 67).color, 3);

  EXPECT_EQ(trimmedRow(screen(), 6).substr(0, 3), " 1:");
  EXPECT_EQ(trimmedRow(screen(), 22).substr(0, 3), " 9:");
  EXPECT_EQ(screen().cell(22, 2).color, 3);
  // Grid rows are two screen rows apart, so the odd rows between them, here 7 and 21, must stay
  // blank.
  EXPECT_EQ(trimmedRow(screen(), 7), "");
  EXPECT_EQ(trimmedRow(screen(), 21), "");

  EXPECT_EQ(cellText(1, 1), " 3  ");
  EXPECT_EQ(screen().cell(6, 5).color, 30);
  EXPECT_EQ(cellText(2, 1), " 3  ");
  EXPECT_EQ(screen().cell(6, 9).color, 15);
  // A three-digit code fills the four columns of its cell, and the blank printed after it lands in
  // column 68, beyond the grid.
  EXPECT_EQ(cellText(16, 9), " 269");
  EXPECT_EQ(screen().cell(22, 68).character, U' ');

  EXPECT_EQ(trimmedRow(screen(), 23), "ATTACK (D)");
  EXPECT_EQ(screen().cell(23, 1).color, 7);
  // The editor must hand the console back in colour 7, although it drew in others.
  EXPECT_EQ(console.color(), 7);
  EXPECT_EQ(terminal.bells, 0);
}

struct MoveCase {
  const char* name;
  std::vector<KeyText> keys;
  int x;
  int y;
};

KeyText key(char32_t c) { return KeyText(1, c); }
KeyText ext(char32_t scanCode) { return extendedKey(scanCode); }

std::vector<KeyText> repeated(KeyText k, int times) { return std::vector<KeyText>(times, k); }

// Puts key lists end to end, so a case can mix long runs of one key with single keys.
std::vector<KeyText> joined(std::initializer_list<std::vector<KeyText>> parts) {
  std::vector<KeyText> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Each case is a fresh entry, so the cursor must start at (1, 1) every time.
TEST_F(GridEditorFixture, MovesTheCursorAndNeverOffTheGrid) {
  // The digits move as on a numeric keypad: 8 up, 2 down, 4 left, 6 right, and 7, 9, 1, 3 along
  // the diagonals. A diagonal that would leave the grid on one axis is dropped whole and does not
  // slide along the edge: from (1, 2) key 1 stays at (1, 2) and does not go to (1, 3).
  const MoveCase cases[] = {
      {"right", {ext(scan::Right)}, 2, 1},
      {"down twice", {ext(scan::Down), ext(scan::Down)}, 1, 3},
      {"page down is down-right", {ext(scan::PageDown)}, 2, 2},
      {"page up is up-right", {ext(scan::PageDown), ext(scan::PageUp)}, 3, 1},
      {"home is up-left", {key('3'), key('3'), ext(scan::Home)}, 2, 2},
      {"end is down-left", {key('6'), ext(scan::End)}, 1, 2},
      {"up and left come back", {key('3'), ext(scan::Up), ext(scan::Left)}, 1, 1},
      {"digit keys", {key('2'), key('6'), key('9'), key('1'), key('8'), key('4')}, 1, 1},
      {"0 and 5 stay", {key('3'), key('0'), key('5')}, 2, 2},
      {"left, end and home at column 1", {key('2'), key('4'), key('1'), key('7')}, 1, 2},
      {"up and the upper diagonals at row 1", {key('6'), key('8'), key('7'), key('9')}, 2, 1},
      {"diagonals at column 16", joined({repeated(key('6'), 15), {key('2'), key('3'), key('9')}}),
       16, 2},
      {"right at column 16", joined({repeated(key('6'), 20)}), 16, 1},
      {"down and the lower diagonals at row 9",
       joined({{key('6')}, repeated(key('2'), 10), {key('1'), key('3')}}), 2, 9},
      {"the far corner",
       joined({repeated(key('6'), 15), repeated(key('2'), 8), {key('3'), key('6'), key('2'),
                                                               key('9'), key('1')}}),
       16, 9},
      {"other keys do nothing",
       {ext(scan::F1), ext(scan::Insert), ext(scan::CtrlRight), key('\r'), key(keychar::Escape),
        key('A'), key('w')},
       1, 1},
  };
  for (const MoveCase& c : cases) {
    terminal.type("2\r" "2\r");
    for (const KeyText& k : c.keys) terminal.press(k);
    terminal.type("q");
    editProgram(session);
    EXPECT_EQ(cursorOnScreen(), std::make_pair(c.x, c.y)) << c.name;
    // Compares 79 columns, blanks included, so the remains of a longer earlier line would fail.
    // Cells with the same x + y share a description, which is why the position is checked
    // separately.
    EXPECT_EQ(screen().rowText(23).substr(0, 79),
              describeInstruction(program().at(c.x, c.y)).text)
        << c.name;
  }
}

TEST_F(GridEditorFixture, AsksForTheModeAndTheRobotUntilTheAnswersFit) {
  // Refused modes: 3, 0, an empty entry and 1.5; refused robots: 0, 3 and 1.5.
  terminal.type("3\r" "0\r" "\r" "1.5\r" "1\r" "0\r" "3\r" "1.5\r" "2\r" " 7\r" "q");
  editProgram(session);
  // Robot 3 is refused because robotCount is 2. The 7 in place of the original 2 shows that mode 1
  // and robot 2 were taken in the end: SPACE opened the number entry, not the menu.
  EXPECT_EQ(program().at(1, 1), 7);
  EXPECT_EQ(terminal.keysLeft(), 0u);
}

struct DirectCase {
  const char* typed;
  InstructionCode stored;
};

TEST_F(GridEditorFixture, DirectInputTakesOnlyWholeCodesFrom0To270) {
  // 0 and 270 are the ends of the range. An empty entry stores 0 here, while the mode question
  // refuses one. Letters do not count as empty: "abc" is asked again and 12 is stored. -0.5 is
  // refused and not rounded to 0.
  const DirectCase cases[] = {
      {"0\r", 0},
      {"270\r", 270},
      {"\r", 0},
      {"-1\r" "271\r" "2.5\r" "1000\r" "-0.5\r" "99\r", 99},
      {"abc\r" "12\r", 12},
  };
  for (const DirectCase& c : cases) {
    // Starts from 55, a value that no case expects, so a stored 0 cannot be mistaken for an
    // untouched cell.
    program().at(2, 2) = 55;
    // Mode 1, robot 2, then key 3 goes diagonally from (1, 1) to (2, 2), where SPACE opens the
    // entry.
    terminal.type("1\r" "2\r" "3" " ").type(c.typed).type("q");
    editProgram(session);
    EXPECT_EQ(program().at(2, 2), c.stored) << c.typed;
    EXPECT_EQ(terminal.keysLeft(), 0u) << c.typed;
  }
}

TEST_F(GridEditorFixture, DirectInputPromptIsWipedAndTheCellRedrawn) {
  terminal.type("1\r" "2\r" " ");
  // The script ends inside the entry, so the prompt is still on row 23 when the screen is read.
  EXPECT_THROW(editProgram(session), ScriptExhausted);
  EXPECT_EQ(trimmedRow(screen(), 23), "WHAT NEW NUMBER CODE DO YOU WISH PLACED HERE?");
  EXPECT_EQ(screen().cell(23, 1).color, 7);

  terminal.type("1\r" "2\r" " 42\r");
  EXPECT_THROW(editProgram(session), ScriptExhausted);
  EXPECT_EQ(cellText(1, 1), " 42 ");
  EXPECT_EQ(screen().cell(6, 5).color, 30);
  // The description is shorter than the prompt, so an exact match of the trimmed row shows that
  // the prompt was wiped first.
  EXPECT_EQ(trimmedRow(screen(), 23), "IF: OVERBURN ON (Y=R)");
}

// A short value placed over a longer one must not leave the old last digit behind.
TEST_F(GridEditorFixture, OneDigitCodeOverALongerOneLeavesNoStrayDigit) {
  // " 100" reaches column 7, but " 5 " ends at column 6. The redraw has to blank column 7 as well,
  // in the cursor colour, without touching the neighbour that starts at column 8.
  program().at(1, 1) = 100;
  program().at(2, 1) = 8;
  terminal.type("1\r" "2\r" " 5\r");
  EXPECT_THROW(editProgram(session), ScriptExhausted);
  EXPECT_EQ(cellText(1, 1), " 5  ");
  EXPECT_EQ(cellText(2, 1), " 8  ");
  EXPECT_EQ(screen().cell(6, 7).color, 30);

}

// The trailing blank of a long value falls into the next cell; a value of four digits
// covers two columns of it until that cell is drawn again.
TEST_F(GridEditorFixture, CellRedrawsAreNotClipped) {
  // " 1234 " spans columns 4 to 9, so its last digit and blank cover the sign place and the 7 of
  // cell (2, 1). Moving right redraws that cell from column 8, which brings back the 7 and wipes
  // the 4.
  program().at(1, 1) = 1234;
  program().at(2, 1) = 7;
  terminal.type("2\r" "2\r");
  EXPECT_THROW(editProgram(session), ScriptExhausted);
  EXPECT_EQ(screen().rowText(6).substr(0, 11), " 1: 1234   ");

  terminal.type("2\r" "2\r").pressExtended(scan::Right);
  EXPECT_THROW(editProgram(session), ScriptExhausted);
  EXPECT_EQ(screen().rowText(6).substr(0, 11), " 1: 123 7  ");
  EXPECT_EQ(screen().cell(6, 9).color, 30);

  // The blank after 250 and the minus of -5 share column 8. On entry the minus shows, as the
  // right-hand cell is drawn later; moving down onto (1, 2) redraws 250 and its blank removes the
  // minus.
  program().at(1, 2) = 250;
  program().at(2, 2) = -5;
  terminal.type("2\r" "2\r");
  EXPECT_THROW(editProgram(session), ScriptExhausted);
  EXPECT_EQ(screen().rowText(8).substr(3, 8), " 250-5  ");
  terminal.type("2\r" "2\r" "2");
  EXPECT_THROW(editProgram(session), ScriptExhausted);
  EXPECT_EQ(screen().rowText(8).substr(3, 8), " 250 5  ");
}

struct DescriptionLineCase {
  InstructionCode code;
  const char* text;
  int color;
  int bellsPerRedraw;
};

TEST_F(GridEditorFixture, DescriptionColourAndBeepFollowTheKind) {
  // 270 can be typed as a code and still has no meaning, so it is shown as UNKNOWN, just like -5,
  // which direct input would refuse.
  const DescriptionLineCase cases[] = {
      {24, "CONNECTOR (L)", 7, 0},
      {99, "DESTRUCT", 12, 0},
      {270, "UNKNOWN", 30, 1},
      {-5, "UNKNOWN", 30, 1},
  };
  for (const DescriptionLineCase& c : cases) {
    program().at(1, 1) = c.code;
    terminal.bells = 0;
    // Three redraws: on entry and after each of two keys that do nothing.
    terminal.type("2\r" "2\r" "0").pressExtended(scan::F1).type("Q");
    editProgram(session);
    EXPECT_EQ(trimmedRow(screen(), 23), c.text) << c.code;
    // The colour must cover the blanks behind the text too, out to column 79.
    for (int column = 1; column <= 79; ++column) {
      ASSERT_EQ(screen().cell(23, column).color, c.color) << c.code << " column " << column;
    }
    EXPECT_EQ(terminal.bells, 3 * c.bellsPerRedraw) << c.code;
    EXPECT_EQ(console.color(), 7) << c.code;
  }
}

// Choice 4, mode 2, robot 2, Right, SPACE, commands, ATTACK, down, Q.
TEST_F(GridEditorFixture, MenuSelectComposesIntoTheCursorCell) {
  const RobotProgram before = program();
  terminal.type("2\r" "2\r").pressExtended(scan::Right).type(" " "113");
  EXPECT_THROW(editProgram(session), ScriptExhausted);
  EXPECT_EQ(trimmedRow(screen(), 23), "ATTACK (D)");
  EXPECT_EQ(cellText(2, 1), " 3  ");
  EXPECT_EQ(screen().cell(6, 9).color, 30);
  // The commands menu left its second line on row 24; the direction menu wiped it.
  EXPECT_EQ(trimmedRow(screen(), 24), "");

  terminal.type("2\r" "2\r").pressExtended(scan::Right).type(" " "113" "q");
  editProgram(session);
  RobotProgram expected = before;
  expected.at(2, 1) = 3;
  // Comparing the whole program, and robot 1 below, catches a write to a neighbouring cell or to
  // the other robot.
  EXPECT_EQ(program(), expected);
  EXPECT_EQ(session.workspace.robot(1), Robot{});
}

TEST_F(GridEditorFixture, ComposedBlankOverALongerCodeLeavesNoStrayDigit) {
  // Same stray digit as with direct input, reached through the menu: 3 and 4 choose a blank, code
  // 0, whose short text must still clear column 7.
  program().at(1, 1) = 100;
  terminal.type("2\r" "2\r" " 34");
  EXPECT_THROW(editProgram(session), ScriptExhausted);
  EXPECT_EQ(cellText(1, 1), " 0  ");
}

}  // namespace

namespace {

// What one key did in the grid from cell (2, 2): the screen it left, and whether it ended
// the editor or opened an entry (the entry takes the Q that follows and waits on).
struct GridOutcome {
  std::vector<ScreenCell> cells;
  bool left = false;
  bool opensEntry = false;
  std::vector<std::string> panelKeys;
  // panelKeys is left out on purpose: the panel is what the outcome is checked against, so a
  // change in it alone does not count as an effect of the key.
  bool operator==(const GridOutcome& other) const {
    return cells == other.cells && left == other.left && opensEntry == other.opensEntry;
  }
};

// Runs one key in a session of its own, so no key can influence the next. A null key gives the
// baseline, the same run without it.
GridOutcome pressInTheGrid(const KeyText* key) {
  ScriptedTerminal terminal;
  Console console(terminal);
  Session session{console, {}, {}, noVersionsKept()};
  session.workspace.robotCount = 1;
  // From (2, 2) there is room in all eight directions, so a movement key always changes the
  // picture.
  terminal.type("1\r" "1\r" "3");
  if (key != nullptr) terminal.press(*key);
  terminal.type("Q");
  GridOutcome outcome;
  try {
    editProgram(session);
    // If the key itself ended the editor, the Q behind it is still unread. Otherwise that Q ends
    // the editor and nothing is left.
    outcome.left = terminal.keysLeft() != 0;
  } catch (const ScriptExhausted&) {
    outcome.opensEntry = true;
  }
  for (int row = 1; row <= TextScreen::Rows; ++row) {
    for (int column = 1; column <= TextScreen::Columns; ++column) {
      outcome.cells.push_back(console.screen().cell(row, column));
    }
  }
  outcome.panelKeys = terminal.keyPanelKeyNames("GRID EDITOR");
  return outcome;
}

// The panel of the grid names every key that does something there, and only those.
TEST(GridKeyPanel, NamesEveryKeyTheGridActsOnAndNoOther) {
  const GridOutcome untouched = pressInTheGrid(nullptr);
  ASSERT_FALSE(untouched.panelKeys.empty());
  for (const char* name : {"Home", "PgDn", "7", "3", "SPACE", "Q"}) {
    EXPECT_NE(std::find(untouched.panelKeys.begin(), untouched.panelKeys.end(), name),
              untouched.panelKeys.end()) << name;
  }
  for (const KeyText& key : everyKey()) {
    // A refused command counts as acting too: J on this blank cell writes its refusal on row 23,
    // so the screen differs from the baseline.
    const bool actsOnIt = !(pressInTheGrid(&key) == untouched);
    const std::vector<std::string>& named = untouched.panelKeys;
    const bool inPanel = std::find(named.begin(), named.end(), keyName(key)) != named.end();
    EXPECT_EQ(actsOnIt, inPanel) << keyName(key);
  }
}

}  // namespace

namespace {

// The editor's own commands on robot 1: GOTO (1, 1) -> (5, 5), GOTO (7, 2) -> (5, 5), GOTO
// (5, 5) -> (2, 3), ATTACK at (2, 2); row 9 and column 16 blank.
struct GridCommandsFixture : ::testing::Test, ScriptedSession {
  GridCommandsFixture() {
    session.workspace.robotCount = 1;
    // A GOTO is stored as 100 + 10x + y: 155 jumps to (5, 5) and 123 to (2, 3).
    program().at(1, 1) = 155;
    program().at(7, 2) = 155;
    program().at(5, 5) = 123;
    program().at(2, 2) = 3;
    start = program();
  }

  RobotProgram& program() { return session.workspace.robot(1).program; }
  const TextScreen& screen() const { return console.screen(); }

  // A fresh entry in direct input with the keys; the program and its history from the start.
  void runKeys(const std::string& keys) {
    // Restores start, not the constructor's values, so a test can alter start and have each later
    // run begin from it.
    program() = start;
    session.edits = {};
    terminal.bells = 0;
    terminal.type("1\r" "1\r").type(keys);
    // The keys must leave the editor waiting; a Q among them would make it return and fail here.
    EXPECT_THROW(editProgram(session), ScriptExhausted) << keys;
  }

  std::pair<int, int> cursorOnScreen() const {
    for (int x = 1; x <= ProgramColumns; ++x) {
      for (int y = 1; y <= ProgramRows; ++y) {
        if (screen().cell(2 * y + 4, 4 * x + 1).color == 30) return {x, y};
      }
    }
    return {0, 0};
  }

  RobotProgram start;
};

struct UndoCase {
  const char* keys;
  const char* what;
};

// Each command is one step: undone, the program is as it was and row 23 names the step;
// redone, it is as the command left it.
TEST_F(GridCommandsFixture, EveryCommandIsUndoneAndRedoneAsOneStep) {
  // I, D, N and K act on the row or column of the cursor: "22I" goes down to row 3 first. M marks
  // a corner: in "M3X" the cursor at (2, 2) is the other corner, while in "M3M33T" a second M
  // fixes it, so the cursor can go on to (4, 4) as the target.
  const UndoCase cases[] = {
      {" 42\r", "CODE 42 PLACED AT (1, 1)"},
      {"22I", "ROW 3 INSERTED"},
      {"222D", "ROW 4 DELETED"},
      {"66N", "COLUMN 3 INSERTED"},
      {"66K", "COLUMN 3 DELETED"},
      {"M3X", "BLOCK (1, 1)-(2, 2) CUT"},
      {"M3C3V", "BLOCK PASTED AT (3, 3)"},
      {"M3M33T", "BLOCK (1, 1)-(2, 2) MOVED TO (4, 4)"},
  };
  for (const UndoCase& c : cases) {
    SCOPED_TRACE(c.keys);
    runKeys(c.keys);
    const RobotProgram changed = program();
    // Without this, a command that did nothing would pass the undo check.
    EXPECT_NE(changed, start);
    EXPECT_EQ(session.edits.of(1).steps.size(), 1u);

    // The command is run again from the start, as runKeys resets both program and history. U and u
    // are both accepted.
    runKeys(std::string(c.keys) + "U");
    EXPECT_EQ(program(), start);
    EXPECT_EQ(trimmedRow(screen(), 23), std::string("UNDONE: ") + c.what);

    runKeys(std::string(c.keys) + "uR");
    EXPECT_EQ(program(), changed);
    EXPECT_EQ(trimmedRow(screen(), 23), std::string("REDONE: ") + c.what);
  }
}

TEST_F(GridCommandsFixture, TheGridIsDrawnAsTheUndoLeavesIt) {
  runKeys("22I");
  // Screen row 14 is grid row 5, now the old blank row 4. The GOTO from (5, 5) has moved to (5,
  // 6), screen row 16, and its code went from 123 to 124, because its target row moved down as
  // well.
  EXPECT_EQ(screen().rowText(14).substr(0, 24), " 5: 0   0   0   0   0   ");
  EXPECT_EQ(screen().rowText(16).substr(19, 4), " 124");
  runKeys("22IU");
  EXPECT_EQ(screen().rowText(6).substr(0, 8), " 1: 155 ");
  EXPECT_EQ(screen().rowText(14).substr(19, 4), " 123");
  EXPECT_EQ(screen().rowText(16).substr(19, 4), " 0  ");
  // Undo restores the program but leaves the cursor where the command was given.
  EXPECT_EQ(cursorOnScreen(), std::make_pair(1, 3));
  runKeys("U");
  EXPECT_EQ(trimmedRow(screen(), 23), "NOTHING TO UNDO");
  EXPECT_EQ(terminal.bells, 1);
  runKeys("R");
  EXPECT_EQ(trimmedRow(screen(), 23), "NOTHING TO REDO");
}

struct JumpCase {
  const char* keys;
  int x;
  int y;
  const char* row23;  // "" for the description of the cell
};

TEST_F(GridCommandsFixture, JumpsAreFollowedAndRetracedCellByCell) {
  // B goes back one followed jump at a time, so after two jumps a third B has nothing left. In the
  // last case the inserted row turns 155 at (1, 1) into 156, and J from there lands on (5, 6).
  const JumpCase cases[] = {
      {"J", 5, 5, ""},
      {"JJ", 2, 3, ""},
      {"JJB", 5, 5, ""},
      {"JJBB", 1, 1, ""},
      {"JJBBB", 1, 1, "NO JUMP FOLLOWED TO GO BACK ALONG"},
      {"3J", 2, 2, "NO GOTO HERE TO FOLLOW"},
      {"22I88J", 5, 6, ""},
  };
  for (const JumpCase& c : cases) {
    runKeys(c.keys);
    EXPECT_EQ(cursorOnScreen(), std::make_pair(c.x, c.y)) << c.keys;
    std::string expected = c.row23;
    if (expected.empty()) expected = describeInstruction(program().at(c.x, c.y)).text;
    expected.resize(79, ' ');
    EXPECT_EQ(screen().rowText(23).substr(0, 79), expected) << c.keys;
  }
}

// The last lines of the grid's panel, after a blank one: where the cursor cell's GOTO goes,
// who jumps to it.
std::vector<std::string> cellRemarks(const ScriptedTerminal& terminal) {
  std::vector<std::string> remarks;
  for (const KeyPanel& section : terminal.keyPanel) {
    if (section.heading != "GRID EDITOR") continue;
    bool afterBlank = false;
    for (const KeyPanelLine& line : section.lines) {
      // Tested before the flag is updated, so the blank line that starts the remarks is not
      // collected itself.
      if (afterBlank) remarks.push_back(line.keys + line.action);
      afterBlank = afterBlank || line == KeyPanelLine{};
    }
  }
  return remarks;
}

TEST_F(GridCommandsFixture, ThePanelNamesTheJumpsOfTheCursorCell) {
  runKeys("");
  EXPECT_EQ(cellRemarks(terminal), (std::vector<std::string>{"jumps to (5, 5)"}));
  runKeys("J");
  // (5, 5) has two sources, and the list of them runs on into a second, indented line. Cell (2,
  // 2), reached next with key 3, holds ATTACK and is no target, so it has no remarks.
  EXPECT_EQ(cellRemarks(terminal),
            (std::vector<std::string>{"jumps to (2, 3)", "jumped to from (1, 1),", "  (7, 2)"}));
  runKeys("3");
  EXPECT_TRUE(cellRemarks(terminal).empty());
}

TEST_F(GridCommandsFixture, ARefusalRingsTheBellSaysWhyAndChangesNothing) {
  // Occupies the last row, so inserting a row at the top would push this code out. It goes into
  // start because runKeys copies start over the program.
  start.at(4, 9) = 5;
  runKeys("I");
  EXPECT_EQ(program(), start);
  EXPECT_EQ(trimmedRow(screen(), 23), "REFUSED: CELL (4, 9) WOULD BE PUSHED OFF THE GRID");
  EXPECT_EQ(terminal.bells, 1);
  EXPECT_TRUE(session.edits.of(1).steps.empty());
  // The refusal lasts until the next key: 0 moves nothing but has row 23 drawn again with the
  // description of the cell.
  runKeys("I0");
  EXPECT_EQ(trimmedRow(screen(), 23), "GOTO  5, 5");

  // Four steps down is row 5, which holds the target of the GOTO at (1, 1), so the row may not be
  // deleted.
  runKeys("2222D");
  EXPECT_EQ(trimmedRow(screen(), 23), "REFUSED: THE GOTO AT (1, 1) WOULD LOSE ITS TARGET (5, 5)");
  EXPECT_EQ(program(), start);
  // With no block marked and nothing copied, each of these rings once and leaves the program
  // alone.
  for (const char* keys : {"C", "X", "T", "V"}) {
    runKeys(keys);
    EXPECT_EQ(program(), start) << keys;
    EXPECT_EQ(terminal.bells, 1) << keys;
  }
}

TEST_F(GridCommandsFixture, AMarkedBlockShowsInItsOwnColour) {
  runKeys("M3");
  EXPECT_EQ(screen().cell(6, 5).color, 10);
  EXPECT_EQ(screen().cell(6, 9).color, 10);
  EXPECT_EQ(screen().cell(8, 5).color, 10);
  // The cursor colour 30 wins over the block colour 10 in the corner where the cursor stands;
  // cells outside the block keep 15.
  EXPECT_EQ(screen().cell(8, 9).color, 30);
  EXPECT_EQ(screen().cell(10, 13).color, 15);
  // The second M fixes the block, so moving on to (3, 2) does not stretch it and (2, 2) now shows
  // the block colour. A third M, below, removes the mark.
  runKeys("M3M6");
  EXPECT_EQ(screen().cell(8, 9).color, 10);
  EXPECT_EQ(screen().cell(8, 13).color, 30);
  runKeys("M3MM");
  EXPECT_EQ(screen().cell(6, 5).color, 15);
  EXPECT_EQ(trimmedRow(screen(), 23), "BLOCK UNMARKED");
}

}  // namespace
