// Scenarios of the program grid editor (menu choice 4) on the real program: the road of a
// typical edit in menu-select mode, and direct input driven by the terminal's own keys,
// each checked on the screen and in the robot files written at quit.
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

constexpr int DescriptionRow = 23;

// The screen row and column of the digits of grid cell (x, y).
int cellRow(int y) { return 2 * y + 4; }
int digitColumn(int x) { return 4 * x + 1; }

struct CellValue {
  int x;
  int y;
  int code;
};

class GridEditor : public E2eTest {
 protected:
  // The default robot's record with some cells changed; item k of a record is cell
  // ((k - 1) div 9 + 1, (k - 1) mod 9 + 1).
  static std::string recordWith(std::initializer_list<CellValue> cells) {
    std::vector<int> values;
    std::istringstream lines(defaultRobotRecord());
    for (std::string line; std::getline(lines, line);) values.push_back(std::stoi(line));
    for (const CellValue& c : cells) {
      values.at(static_cast<std::size_t>((c.x - 1) * 9 + (c.y - 1))) = c.code;
    }
    return recordText(values);
  }

  // Choice 4, then the mode and the robot, up to the grid of that robot.
  static void openGrid(EditorProcess& editor, int mode, int robot) {
    ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
    editor.typeLine("4");
    ASSERT_TRUE(editor.waitForRow(18, "CHOICE?"));
    EXPECT_EQ(editor.row(16), "1-DIRECT INPUT");
    EXPECT_EQ(editor.row(17), "2-MENU SELECT");
    editor.typeLine(std::to_string(mode));
    ASSERT_TRUE(editor.waitForRow(19, "FOR WHICH ROBOT?"));
    editor.typeLine(std::to_string(robot));
    ASSERT_TRUE(editor.waitForRow(
        1, "PROGRAM OF ROBOT # " + std::to_string(robot) + "     (Press 'Q' to return to menu)"));
  }

  // Waits until the cursor highlight stands on cell (x, y).
  static ::testing::AssertionResult waitForCursorOn(EditorProcess& editor, int x, int y) {
    return editor.waitUntil(
        [&] {
          const Cell cell = editor.cell(cellRow(y), digitColumn(x));
          return cell.blink && cell.color == terminalColor(14);
        },
        "the blinking yellow cursor on cell (" + std::to_string(x) + ", " + std::to_string(y) +
            ")");
  }
};

TEST_F(GridEditor, RoadOfATypicalEditComposesAttackDownIntoRobotTwo) {
  writeWorkspace(2);
  EditorProcess& editor = startEditor({}, {ColorTerminal});
  ASSERT_NO_FATAL_FAILURE(openGrid(editor, 2, 2));
  ASSERT_TRUE(editor.waitForRow(DescriptionRow, "IF: OBSTACLE 'F' (Y=D)"));

  EXPECT_EQ(editor.row(2), "For instructions and descriptions of number codes see file 'MOX.TXT'");
  EXPECT_EQ(editor.row(3), "TO SAVE OR LOAD A PROGRAM YOU MUST RETURN TO THE MAIN MENU.");
  EXPECT_EQ(editor.row(4),
            "CURSOR KEYS-MOVE CURSOR    Q-RETURN TO MENU    SPACE-EDIT PROGRAM ELEMENT");
  EXPECT_EQ(editor.row(5).substr(0, 14), "    1:  2:  3:");
  EXPECT_EQ(editor.row(6).substr(0, 17), " 1: 61  53  7   0");
  EXPECT_EQ(editor.row(8).substr(0, 13), " 2: 17  1   0");
  EXPECT_EQ(editor.row(22).substr(0, 5), " 9: 0");
  EXPECT_EQ(editor.cell(5, 5).color, terminalColor(3));
  EXPECT_EQ(editor.cell(5, 67).color, terminalColor(3));
  EXPECT_EQ(editor.cell(22, 2).color, terminalColor(3));
  EXPECT_EQ(editor.cell(8, 5).color, terminalColor(15));
  EXPECT_FALSE(editor.cell(8, 5).blink);
  ASSERT_TRUE(waitForCursorOn(editor, 1, 1));
  EXPECT_EQ(editor.cell(DescriptionRow, 1).color, terminalColor(7));
  EXPECT_FALSE(editor.cell(DescriptionRow, 1).blink);

  editor.press(Key::Right);
  ASSERT_TRUE(editor.waitForRow(DescriptionRow, "IF: ENEMY HERE (Y=D)"));
  ASSERT_TRUE(waitForCursorOn(editor, 2, 1));
  EXPECT_EQ(editor.cell(cellRow(1), digitColumn(1)).color, terminalColor(15));
  EXPECT_FALSE(editor.cell(cellRow(1), digitColumn(1)).blink);

  editor.type(" ");
  ASSERT_TRUE(editor.waitForRow(DescriptionRow, " 1-COMMANDS  2-IF STATEMENTS  3-MISCELLANEOUS"));
  editor.type("1");
  ASSERT_TRUE(editor.waitForRow(
      DescriptionRow, "1-ATTACK  2-MOVE  3-L.TURN  4-R.TURN  5-RANDOM TURN  6-RANDOM SPIN"));
  // Row 24 may come in a later read than row 23.
  EXPECT_TRUE(editor.waitForRow(24, "7-OVERBURN ON  8-OVERBURN OFF  9-TOGLE OVERBURN"));
  editor.type("1");
  ASSERT_TRUE(editor.waitForRow(DescriptionRow,
                                "PROGRAM CURSOR DESTINATION:  1-UP  2-RIGHT  3-DOWN  4-LEFT"));
  EXPECT_TRUE(editor.waitForRow(24, ""));
  editor.type("3");
  ASSERT_TRUE(editor.waitForRow(DescriptionRow, "ATTACK (D)"));
  ASSERT_TRUE(waitForCursorOn(editor, 2, 1));
  EXPECT_EQ(editor.row(6).substr(0, 17), " 1: 61  3   7   0");
  EXPECT_EQ(editor.bells(), 0);

  editor.type("Q");
  ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
  EXPECT_EQ(editor.row(16), "");
  editor.typeLine("13");
  EXPECT_EQ(editor.waitForExit(), 0);

  EXPECT_EQ(readFile("ZARVDAT1.DAT"), defaultRobotRecord());
  EXPECT_EQ(readFile("ZARVDAT2.DAT"), recordWith({{2, 1, 3}}));
}

// On a line of 2400 baud whose backlog the program cannot see in its own device (the bytes
// wait beyond it), a key held down is taken every time, and the screen goes on to the newest
// frame rather than through every move, each of which keeps the line busy for longer than
// the key takes to repeat.
TEST_F(GridEditor, OnASlowLinkEveryMoveCountsAndTheScreenSkipsToTheNewest) {
  writeWorkspace(1);
  EditorProcess& editor = startEditor({}, {ColorTerminal});
  ASSERT_NO_FATAL_FAILURE(openGrid(editor, 1, 1));
  ASSERT_TRUE(waitForCursorOn(editor, 1, 1));
  int framesShown = 0;
  int shownX = 1;
  // A frame shows once the cursor cell stands alone on a new cell (half drawn, two blink).
  auto watch = [&] {
    int blinking = 0;
    int at = 0;
    for (int x = 1; x <= 16; ++x) {
      const Cell cell = editor.cell(cellRow(1), digitColumn(x));
      if (cell.blink && cell.color == terminalColor(14)) {
        ++blinking;
        at = x;
      }
    }
    if (blinking != 1 || at == shownX) return;
    shownX = at;
    ++framesShown;
  };
  editor.setPacedLink(2400, false);
  constexpr int Moves = 12;
  for (int i = 0; i < Moves; ++i) {
    editor.press(Key::Right);
    const auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(40);
    while (std::chrono::steady_clock::now() < next) {
      editor.readOutput(std::chrono::milliseconds(1));
      watch();
    }
  }
  const ::testing::AssertionResult arrived = editor.waitUntil(
      [&] {
        watch();
        return shownX == 1 + Moves && editor.bytesOnTheLine() == 0;
      },
      "the cursor on cell (13, 1)");
  editor.setPacedLink(0);
  ASSERT_TRUE(arrived);
  EXPECT_LT(framesShown, Moves / 2);
  editor.type("q");
  ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
}

TEST_F(GridEditor, DirectInputWithTheCursorBlockKeysAndAnUnknownCode) {
  writeWorkspace(2);
  EditorProcess& editor = startEditor({}, {ColorTerminal});
  ASSERT_NO_FATAL_FAILURE(openGrid(editor, 1, 1));
  ASSERT_TRUE(waitForCursorOn(editor, 1, 1));

  // Home, End and Left do nothing in column 1; PgDn, PgUp, End and Down move.
  editor.press(Key::Home);
  editor.press(Key::End);
  editor.press(Key::Left);
  editor.press(Key::PageDown);
  ASSERT_TRUE(waitForCursorOn(editor, 2, 2));
  editor.press(Key::PageUp);
  ASSERT_TRUE(waitForCursorOn(editor, 3, 1));
  editor.press(Key::End);
  editor.press(Key::Down);
  ASSERT_TRUE(waitForCursorOn(editor, 2, 3));

  editor.type(" ");
  ASSERT_TRUE(editor.waitForRow(DescriptionRow, "WHAT NEW NUMBER CODE DO YOU WISH PLACED HERE?"));
  editor.typeLine("271");
  ASSERT_TRUE(editor.waitForRow(DescriptionRow, "WHAT NEW NUMBER CODE DO YOU WISH PLACED HERE? 271"));
  editor.typeLine("270");
  ASSERT_TRUE(editor.waitForRow(DescriptionRow, "UNKNOWN"));
  ASSERT_TRUE(editor.waitUntil([&] { return editor.bells() >= 1; }, "a bell for the unknown code"));
  EXPECT_TRUE(editor.cell(DescriptionRow, 1).blink);
  EXPECT_EQ(editor.cell(DescriptionRow, 1).color, terminalColor(14));

  editor.press(Key::Up);
  ASSERT_TRUE(waitForCursorOn(editor, 2, 2));
  ASSERT_TRUE(editor.waitForRow(DescriptionRow, "ATTACK (U)"));
  EXPECT_EQ(editor.row(cellRow(3)).substr(0, 13), " 3: 0   270 0");
  EXPECT_EQ(editor.cell(cellRow(3), digitColumn(2)).color, terminalColor(15));
  editor.type("q");
  ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
  editor.typeLine("13");
  EXPECT_EQ(editor.waitForExit(), 0);

  EXPECT_EQ(readFile("ZARVDAT1.DAT"), recordWith({{2, 3, 270}}));
  EXPECT_EQ(readFile("ZARVDAT2.DAT"), defaultRobotRecord());
}

// Choice 10 replaces robot 1's program without a question; the grid's U brings the default
// program back, and the quit saves it so.
TEST_F(GridEditor, UndoInTheGridTakesBackARandomizedProgram) {
  writeWorkspace(1);
  EditorProcess& editor = startEditor();
  ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
  editor.typeLine("10");
  ASSERT_TRUE(editor.waitForText("WHICH ROBOT?"));
  editor.typeLine("1");
  ASSERT_NO_FATAL_FAILURE(openGrid(editor, 1, 1));
  EXPECT_NE(editor.row(6).substr(0, 17), " 1: 61  53  7   0");
  editor.type("u");
  ASSERT_TRUE(editor.waitForRow(DescriptionRow, "UNDONE: RANDOMIZE A PROGRAM"));
  EXPECT_EQ(editor.row(6).substr(0, 17), " 1: 61  53  7   0");
  EXPECT_EQ(editor.row(8).substr(0, 13), " 2: 17  1   0");
  editor.type("U");
  ASSERT_TRUE(editor.waitForRow(DescriptionRow, "NOTHING TO UNDO"));
  editor.type("Q");
  quit(editor);
  EXPECT_EQ(readFile("ZARVDAT1.DAT"), defaultRobotRecord());
}

// A GOTO (1, 1) -> (5, 5) composed, a row inserted at row 3: the GOTO reads (5, 6) and the
// code of (5, 5) stands at (5, 6); J follows it there, and the panel beside a wide screen
// names the cell that jumps to it.
TEST_F(GridEditor, InsertARowAndFollowTheGotoThatItRetargeted) {
  writeFile("ZRVMAX.DAT", "1\r\n");
  writeFile("ZARVDAT1.DAT", recordWith({{5, 5, 99}}));
  EditorProcess& editor = startEditor({}, {ColorTerminal}, WindowSize{30, 120});
  ASSERT_TRUE(editor.waitUntil([&] { return screenRow(editor, ChoiceRow) == "CHOICE?"; }, "menu"));
  editor.typeLine("4");
  ASSERT_TRUE(editor.waitUntil([&] { return screenRow(editor, 18) == "CHOICE?"; }, "mode"));
  editor.typeLine("2");
  ASSERT_TRUE(editor.waitUntil([&] { return screenRow(editor, 19) == "FOR WHICH ROBOT?"; }, "robot"));
  editor.typeLine("1");
  ASSERT_TRUE(waitForCursorOn(editor, 1, 1));
  editor.type(" 35");
  ASSERT_TRUE(editor.waitForText("PROGRAM CURSOR DESTINATION 'X' (1 TO 16):"));
  editor.typeLine("5");
  ASSERT_TRUE(editor.waitForText("PROGRAM CURSOR DESTINATION 'Y' (1 TO 9):"));
  editor.typeLine("5");
  ASSERT_TRUE(editor.waitUntil([&] { return screenRow(editor, DescriptionRow) == "GOTO  5, 5"; },
                               "the GOTO described"));
  ASSERT_TRUE(editor.waitForText("jumps to (5, 5)"));

  editor.press(Key::Down);
  editor.press(Key::Down);
  ASSERT_TRUE(waitForCursorOn(editor, 1, 3));
  editor.type("I");
  ASSERT_TRUE(editor.waitUntil([&] { return screenRow(editor, DescriptionRow) == "ROW 3 INSERTED"; },
                               "the insert said"));
  EXPECT_EQ(screenRow(editor, cellRow(1)).substr(0, 8), " 1: 156 ");
  EXPECT_EQ(screenRow(editor, cellRow(6)).substr(19, 4), " 99 ");
  EXPECT_EQ(screenRow(editor, cellRow(5)).substr(19, 4), " 0  ");

  editor.press(Key::Up);
  editor.press(Key::Up);
  ASSERT_TRUE(waitForCursorOn(editor, 1, 1));
  editor.type("J");
  ASSERT_TRUE(waitForCursorOn(editor, 5, 6));
  ASSERT_TRUE(editor.waitUntil([&] { return screenRow(editor, DescriptionRow) == "DESTRUCT"; },
                               "the target described"));
  ASSERT_TRUE(editor.waitForText("jumped to from (1, 1)"));
  editor.type("B");
  ASSERT_TRUE(waitForCursorOn(editor, 1, 1));
  editor.type("Q");
  ASSERT_TRUE(editor.waitUntil([&] { return screenRow(editor, ChoiceRow) == "CHOICE?"; }, "menu"));
  editor.typeLine("13");
  EXPECT_EQ(editor.waitForExit(), 0);
  EXPECT_EQ(readFile("ZARVDAT1.DAT"), recordWith({{1, 1, 156}, {5, 6, 99}}));
}

}  // namespace
}  // namespace e2e
