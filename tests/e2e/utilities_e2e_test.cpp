// Scenarios of the hardware screen (choice 5) and the menu utilities (choices 8, 10, 11
// and 12) on the real program and a real terminal.
#include <array>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

// Expected codes for columns 1 to 16 of the view's first row after choice 10 fills robot 1. Fixed
// numbers can match only while a freshly started editor draws the same random sequence, so a
// change to the generator, its seed or the order of draws fails the test that uses them.
constexpr std::array<int, 16> FirstRandomRow = {71, 53, 58, 29, 30, 78, 1, 76,
                                                82, 71, 4,  41, 87, 79, 37, 97};

// The numbers of FirstRandomRow where the program view puts them: column X at 4 x X.
std::string viewRowOf(const std::array<int, 16>& codes) {
  // Offsets count from 0 and numbers are left-aligned: the first code, 71, starts at offset 4 and
  // the seventh, the single digit 1, at offset 28.
  std::string text(80, ' ');
  for (int x = 1; x <= 16; ++x) {
    const std::string number = std::to_string(codes[x - 1]);
    // Replaces exactly as many blanks as the number has digits, so the text stays 80 long and
    // later offsets do not shift.
    text.replace(static_cast<std::size_t>(4 * x), number.size(), number);
  }
  // Drops the blanks after the last number, because the result is compared with the whole row.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

class Utilities : public E2eTest {
 protected:
  // Waits for the prompt first, so the number is not typed into a screen that is still open. A
  // failed ASSERT returns only from this helper, hence the ASSERT_NO_FATAL_FAILURE around its
  // calls.
  static void choose(EditorProcess& editor, int choice) {
    ASSERT_TRUE(editor.waitForRow(15, "CHOICE?"));
    editor.typeLine(std::to_string(choice));
  }
};

TEST_F(Utilities, HardwareScreenShowsTheWeightAndTheYellowMarkerAndKeepsTheChanges) {
  writeWorkspace(2);
  EditorProcess& editor = startEditor({}, {ColorTerminal});
  ASSERT_NO_FATAL_FAILURE(choose(editor, 5));
  ASSERT_TRUE(editor.waitForRow(16, "FOR WHICH ROBOT?"));
  editor.typeLine("2");
  // The value 3 stands in column 27, so 17 blanks put the label at column 45; the three digits of
  // 110 below need only 15.
  const std::string pad(17, ' ');
  ASSERT_TRUE(editor.waitForRow(3, "2-Weapon type:........... 3" + pad + "Weight: 3200"));
  EXPECT_EQ(editor.row(2), "1-Chassis type:..........>1");
  EXPECT_EQ(editor.cell(2, 26).color, terminalColor(14));
  EXPECT_EQ(editor.cell(2, 27).color, terminalColor(7));

  editor.press(Key::Right);  // chassis 1 to 2
  // The lower weight shows that the chassis key was handled before the next one is sent.
  ASSERT_TRUE(editor.waitForRow(3, "2-Weapon type:........... 3" + pad + "Weight: 3000"));
  editor.press(Key::Up);  // to line 5, armor
  editor.type("+");
  ASSERT_TRUE(editor.waitForRow(6, "5-Armor:.................>110" + std::string(15, ' ') +
                                       "Heat dissipation: 2"));
  EXPECT_EQ(editor.cell(6, 26).color, terminalColor(14));
  EXPECT_EQ(editor.cell(2, 26).ch, U' ');
  editor.type("q");
  ASSERT_NO_FATAL_FAILURE(choose(editor, 13));
  EXPECT_EQ(editor.waitForExit(), 0);

  // The record ends with explosives, chassis, weapon, heat sinks and armor.
  const std::string standardEnd = "2\r\n1\r\n3\r\n3\r\n100\r\n";
  std::string expected = defaultRobotRecord();
  // Checks the tail before it is replaced, so a changed default record fails here and not as a
  // puzzling difference below.
  ASSERT_EQ(expected.substr(expected.size() - standardEnd.size()), standardEnd);
  expected.replace(expected.size() - standardEnd.size(), standardEnd.size(),
                   "2\r\n2\r\n3\r\n3\r\n110\r\n");
  EXPECT_EQ(readFile("ZARVDAT2.DAT"), expected);
  EXPECT_EQ(readFile("ZARVDAT1.DAT"), defaultRobotRecord());
}

TEST_F(Utilities, RandomizeThenViewShowsTheFirstRandomRow) {
  writeWorkspace(2);
  EditorProcess& editor = startEditor();
  ASSERT_NO_FATAL_FAILURE(choose(editor, 10));
  ASSERT_TRUE(editor.waitForRow(16, "WHICH ROBOT?"));
  editor.typeLine("1");
  ASSERT_NO_FATAL_FAILURE(choose(editor, 12));
  ASSERT_TRUE(editor.waitForRow(16, "FOR WHICH ROBOT?"));
  editor.typeLine("1");
  ASSERT_TRUE(editor.waitForRow(1, "PROGRAM OF ROBOT # 1"));
  ASSERT_TRUE(editor.waitForRow(21, "PRESS ANY KEY TO CONTINUE:"));
  EXPECT_EQ(editor.row(2), viewRowOf(FirstRandomRow));
  // Only the first four columns are compared, 19 characters in all.
  EXPECT_EQ(editor.row(4).substr(0, 19), "    88  5   95  36 ");
  editor.type("x");
  ASSERT_NO_FATAL_FAILURE(choose(editor, 13));
  EXPECT_EQ(editor.waitForExit(), 0);
}

TEST_F(Utilities, AllFilesListingEndsWithItsPromptAndTheMenuComesBack) {
  writeWorkspace(2);
  EditorProcess& editor = startEditor();
  ASSERT_NO_FATAL_FAILURE(choose(editor, 11));
  ASSERT_TRUE(editor.waitForText("PRESS ANY KEY TO CONTINUE:"));
  ASSERT_TRUE(editor.waitForText("ZARVDAT1.DAT      ZARVDAT2.DAT      ZRVMAX  .DAT"));
  ASSERT_TRUE(editor.waitForText(" Bytes free"));
  editor.type(" ");
  ASSERT_NO_FATAL_FAILURE(choose(editor, 13));
  EXPECT_EQ(editor.waitForExit(), 0);
}

TEST_F(Utilities, RobotProgramListingWaitsForAKeyAfterItsEnd) {
  writeWorkspace(1);
  writeFile("KEEP1.ZRV", defaultRobotRecord());
  // A file with another extension, which the listing must neither count nor show.
  writeFile("GRID.MOX", "0\r\n");
  EditorProcess& editor = startEditor();
  ASSERT_NO_FATAL_FAILURE(choose(editor, 8));
  ASSERT_TRUE(editor.waitForText(" 1 File(s)"));
  EXPECT_TRUE(editor.waitForText("KEEP1.ZRV"));
  // Checked after the count line has appeared, so the name is not missing merely because the
  // listing is still being drawn.
  EXPECT_EQ(editor.screenText().find("GRID.MOX"), std::string::npos);
  editor.type("k");
  ASSERT_NO_FATAL_FAILURE(choose(editor, 13));
  EXPECT_EQ(editor.waitForExit(), 0);
}

// A listing of thousands of pages (a folder others may fill) is left at its prompt with Esc
// or Ctrl+C: the menu comes back at once and the session goes on to its quit.
TEST_F(Utilities, APagedListingStopsOnEscOrCtrlC) {
  writeWorkspace(1);
  // Enough files to overflow one screen, so the listing has to pause between pages.
  for (int n = 0; n < 200; ++n) writeFile("R" + std::to_string(1000 + n) + ".ZRV", "0\r\n");
  EditorProcess& editor = startEditor();
  // Both keys are tried in one session, so the second pass also shows that leaving with Esc kept
  // the menu usable.
  for (const bool escape : {true, false}) {
    ASSERT_NO_FATAL_FAILURE(choose(editor, 8));
    ASSERT_TRUE(editor.waitForText("Press any key to continue . . ."));
    if (escape) {
      editor.press(Key::Escape);
    } else {
      editor.typeChar(U'c', Ctrl);
    }
    ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?")) << editor.screenText();
  }
  quit(editor);
}

}  // namespace
}  // namespace e2e
