// Scenarios of the program's foundation as a user meets them: the main menu, a refused
// choice, quit, failures at start, Ctrl+C, the command line and a window that changes size.
#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"
#include "support/menu_lines.h"

namespace e2e {
namespace {

// A robot whose 149 values all differ from the default program, negatives included.
std::vector<int> unusualRobot(int seed) {
  // 37 and 500 share no factor, so the 149 values of one robot are all different and a swapped or
  // dropped value shows. They run from -120 to 379. Another seed shifts each value, so two robots
  // cannot be mistaken for each other: value 0 is -109 for seed 1 and -98 for seed 2.
  std::vector<int> values;
  for (int k = 0; k < 149; ++k) values.push_back((k * 37 + seed * 11) % 500 - 120);
  return values;
}

// The same values laid out as a user might type them: one program column per line with
// commas, the five hardware values on one line with blanks.
std::string severalValuesPerLine(const std::vector<int>& values) {
  std::string text;
  for (std::size_t k = 0; k < values.size(); ++k) {
    text += std::to_string(values[k]);
    // The first 144 values make 16 lines of nine: k = 8 ends the first and k = 143 the sixteenth.
    // Values 144 to 148 follow on one line, which the test for the last index closes.
    const bool columnEnds = k < 144 && k % 9 == 8;
    if (columnEnds || k == values.size() - 1) {
      text += "\r\n";
    } else {
      // Commas and blanks are both used, so a start on such a file exercises both as separators.
      text += k < 144 ? "," : " ";
    }
  }
  return text;
}

::testing::AssertionResult menuIsShown(const EditorProcess& editor) {
  // Compares the screen as it stands and does not wait, so callers first wait for the prompt below
  // the menu. Screen rows count from 1 and MenuLines from 0. The first row that differs ends the
  // check, and the whole screen goes into the message.
  for (int row = 1; row <= 14; ++row) {
    if (editor.row(row) != MenuLines[row - 1]) {
      return ::testing::AssertionFailure() << "row " << row << " is \"" << editor.row(row)
                                           << "\"\n" << editor.screenText();
    }
  }
  return ::testing::AssertionSuccess();
}

// Fixture of the scenarios in this file. Tests that need special file contents write their own
// workspace and call startEditor themselves; the others go through startAtMenu.
class Foundation : public E2eTest {
 protected:
  // Starts the editor on a workspace of two default robots and waits for the menu.
  EditorProcess& startAtMenu() {
    writeWorkspace(2);
    EditorProcess& editor = startEditor();
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot stand in
    // a function that returns a reference.
    EXPECT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
    return editor;
  }
};

TEST_F(Foundation, MenuShowsItsFourteenLinesAndTheChoicePromptInGrey) {
  EditorProcess& editor = startAtMenu();
  // "CHOICE? " is eight characters long, so the cursor rests in column 9. Waiting for it means the
  // prompt is complete before the screen is examined.
  ASSERT_TRUE(editor.waitUntil([&] { return editor.cursor() == CursorPosition{ChoiceRow, 9}; },
                               "the cursor behind \"CHOICE? \""));
  EXPECT_TRUE(editor.cursorVisible());
  EXPECT_TRUE(menuIsShown(editor));
  EXPECT_EQ(editor.row(ChoiceRow), "CHOICE?");
  // The row text compared above ends at the question mark, so the blank behind it is checked as a
  // cell of its own.
  EXPECT_EQ(editor.cell(ChoiceRow, 8).ch, U' ');
  for (int row = ChoiceRow + 1; row <= 25; ++row) EXPECT_EQ(editor.row(row), "") << row;
  for (int row = 1; row <= ChoiceRow; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const Cell cell = editor.cell(row, column);
      // A blank shows no foreground color, so only cells with a character count.
      if (cell.ch == U' ') continue;
      // ASSERT stops at the first wrong cell; a wrong color for the whole menu would otherwise
      // report hundreds of cells.
      ASSERT_EQ(cell.color, 7) << "row " << row << ", column " << column;
      ASSERT_FALSE(cell.blink) << "row " << row << ", column " << column;
    }
  }
  EXPECT_EQ(editor.bells(), 0);
  quit(editor);
}

// One entry typed at the prompt and the screen it must leave behind.
struct RefusedChoice {
  const char* entry;
  // Rows 15 to 18 after Enter: a refused number redraws the menu, text that is no number
  // gets the console's own answer below the entry.
  std::array<const char*, 4> rowsBelowMenu;
  // Where the next prompt stands: the same row after a redraw, three rows lower when "Redo from
  // start" was printed in between.
  int promptRow;
};

// Adds GetParam to the Foundation fixture, so that the parameterized test can still use
// startAtMenu.
class RefusedChoiceScenario : public Foundation,
                              public ::testing::WithParamInterface<RefusedChoice> {};

TEST_P(RefusedChoiceScenario, LeavesTheMenuOnTheScreenAndAsksAgain) {
  const RefusedChoice& choice = GetParam();
  EditorProcess& editor = startAtMenu();
  editor.type(choice.entry);
  // The echo first, so the redraw below cannot be mistaken for the screen before it.
  ASSERT_TRUE(editor.waitForRow(ChoiceRow, std::string("CHOICE? ") + choice.entry));
  editor.press(Key::Enter);
  ASSERT_TRUE(editor.waitForRow(choice.promptRow, "CHOICE?"));
  // The text of the prompt can be on the screen before the cursor has reached its place, so both
  // are waited for.
  ASSERT_TRUE(editor.waitUntil(
      [&] { return editor.cursor() == CursorPosition{choice.promptRow, 9}; },
      "the cursor behind the new prompt"));
  const int lastRow = ChoiceRow + 3;
  EXPECT_TRUE(menuIsShown(editor));
  for (int row = ChoiceRow; row <= lastRow; ++row) {
    // Element 0 of the array belongs to ChoiceRow, element 3 to the last row compared.
    EXPECT_EQ(editor.row(row), choice.rowsBelowMenu[row - ChoiceRow]) << "row " << row;
  }
  EXPECT_EQ(editor.bells(), 0);
  // The quit has to answer the prompt where it now stands, which after "abc" is not ChoiceRow.
  quit(editor, choice.promptRow);
}

// 14 is one past the quit choice 13. 2.5 must be refused as it is, not cut down to the valid
// choice 2. "abc" is the one entry that is no number, so its text stays on the screen and the
// prompt moves down.
INSTANTIATE_TEST_SUITE_P(
    Entries, RefusedChoiceScenario,
    ::testing::Values(RefusedChoice{"0", {"CHOICE?", "", "", ""}, ChoiceRow},
                      RefusedChoice{"14", {"CHOICE?", "", "", ""}, ChoiceRow},
                      RefusedChoice{"2.5", {"CHOICE?", "", "", ""}, ChoiceRow},
                      RefusedChoice{"-1", {"CHOICE?", "", "", ""}, ChoiceRow},
                      RefusedChoice{"abc", {"CHOICE? abc", "", "Redo from start", "CHOICE?"},
                                    ChoiceRow + 3}));

// A quit writes a changed robot one value per line and leaves the file of a robot nobody
// changed as it is, a 150th value and all.
TEST_F(Foundation, QuitWritesAChangedRobotOneValuePerLineAndLeavesTheOthers) {
  writeMaxFile("2");
  const std::vector<int> first = unusualRobot(1);
  writeFile("ZARVDAT1.DAT", severalValuesPerLine(first));
  const std::string second = severalValuesPerLine(unusualRobot(2)) + "999\r\n";  // a 150th value
  writeFile("ZARVDAT2.DAT", second);
  const std::string beyondTheCount = severalValuesPerLine(unusualRobot(3));
  writeFile("ZARVDAT3.DAT", beyondTheCount);

  EditorProcess& editor = startEditor();
  restoreDefaultProgram(editor, 1);
  quit(editor);

  EXPECT_EQ(readFile("ZARVDAT1.DAT"), recordText(withDefaultProgram(first)));
  EXPECT_EQ(readFile("ZARVDAT2.DAT"), second);
  EXPECT_EQ(readFile("ZARVDAT3.DAT"), beyondTheCount);
  EXPECT_EQ(readFile("ZRVMAX.DAT"), "2\r\n");
  EXPECT_EQ(folderContents(folder(), KeptVersions::LeftOut).size(), 4u)
      << "a file was left behind";
}

TEST_F(Foundation, AQuitThatMeetsAReadOnlyFileKeepsTheSessionAndCanBeRepeated) {
  writeMaxFile("3");
  std::vector<std::string> layouts;
  for (int n = 1; n <= 3; ++n) {
    layouts.push_back(severalValuesPerLine(unusualRobot(n)));
    writeFile("ZARVDAT" + std::to_string(n) + ".DAT", layouts.back());
  }
  const std::filesystem::path locked = folder() / "ZARVDAT2.DAT";
  std::filesystem::permissions(locked, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
  EditorProcess& editor = startEditor();
  for (int n = 1; n <= 3; ++n) restoreDefaultProgram(editor, n);
  editor.typeLine("13");
  ASSERT_TRUE(editor.waitForRow(ChoiceRow + 5, "QUIT WITHOUT SAVING? (Y/N)"));
  EXPECT_EQ(editor.row(ChoiceRow + 1), "AN ERROR OCCURRED.");
  EXPECT_EQ(editor.row(ChoiceRow + 2), "ERROR CODE: 75");
  EXPECT_EQ(editor.row(ChoiceRow + 3), "PATH/FILE ACCESS ERROR: ZARVDAT2.DAT");
  EXPECT_EQ(editor.row(ChoiceRow + 4), "NOT SAVED: ZARVDAT2.DAT");
  EXPECT_TRUE(editor.waitUntil([&] { return editor.bells() == 1; }, "one bell"));
  // Robots 1 and 3 are saved whole; the read-only file is untouched.
  EXPECT_EQ(readFile("ZARVDAT1.DAT"), recordText(withDefaultProgram(unusualRobot(1))));
  EXPECT_EQ(readFile("ZARVDAT2.DAT"), layouts[1]);
  EXPECT_EQ(readFile("ZARVDAT3.DAT"), recordText(withDefaultProgram(unusualRobot(3))));

  editor.typeChar(U'n');
  ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
  EXPECT_TRUE(menuIsShown(editor));
  std::filesystem::permissions(locked, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  quit(editor);
  for (int n = 1; n <= 3; ++n) {
    EXPECT_EQ(readFile("ZARVDAT" + std::to_string(n) + ".DAT"),
              recordText(withDefaultProgram(unusualRobot(n))))
        << n;
  }
  EXPECT_EQ(folderContents(folder(), KeptVersions::LeftOut).size(), 4u)
      << "a file was left behind";
}

// The trap says in words what failed and in which file, before it ends the run.
TEST_F(Foundation, AFailedStartEndsThroughTheTrapWithTheCodeInWordsAndTheFile) {
  const struct {
    const char* what;
    int robots;  // 0: no max file
    const char* codeLine;
    const char* meaningLine;
    const char* fileOnStderr;
  } cases[] = {
      {"missing max file", 0, "ERROR CODE: 53", "FILE NOT FOUND: ZRVMAX.DAT", "ZRVMAX.DAT"},
      {"short workspace file", 2, "ERROR CODE: 62", "INPUT PAST END OF FILE: ZARVDAT2.DAT",
       "ZARVDAT2.DAT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.robots == 0) {
      // In the first case there may be no such file yet; remove then returns false and does not
      // throw.
      std::filesystem::remove(folder() / "ZRVMAX.DAT");
      writeFile("ZARVDAT1.DAT", defaultRobotRecord());
    } else {
      writeWorkspace(c.robots);
      // 148 values are one short of a full record, so the end of the file is met at the very last
      // value.
      writeFile("ZARVDAT2.DAT", recordText(std::vector<int>(148, 1)));
    }
    EditorProcess& editor = startEditor();
    // Row 4 is the last line of the report; waiting for it lets rows 1 to 3 be compared directly.
    ASSERT_TRUE(editor.waitForRow(4, "EXITING PROGRAM..."));
    EXPECT_EQ(editor.row(1), "AN ERROR OCCURRED.");
    EXPECT_EQ(editor.row(2), c.codeLine);
    EXPECT_EQ(editor.row(3), c.meaningLine);
    EXPECT_TRUE(editor.waitUntil([&] { return editor.bells() == 1; }, "one bell"));
    EXPECT_TRUE(editor.stderrText().empty()) << "the program ended before the pause";

    // The pause lasts 10 seconds unless a key cuts it short.
    editor.typeChar(U'x');
    // The limit of 4 seconds is well below the 10 of the pause, so an exit in time can only come
    // from the key.
    EXPECT_EQ(editor.waitForExit(milliseconds(4000)), 1);
    const std::string err = editor.stderrText();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    // Skips the 12 characters of "ERROR CODE: " in the expected row, which leaves the bare number,
    // such as "53", to look for on standard error.
    EXPECT_NE(err.find(c.codeLine + std::string_view("ERROR CODE: ").size()), std::string::npos)
        << err;
    EXPECT_NE(err.find(c.fileOnStderr), std::string::npos) << err;
    EXPECT_EQ(readFile("ZARVDAT1.DAT"), defaultRobotRecord());
  }
}

class RobotCountScenario : public Foundation, public ::testing::WithParamInterface<const char*> {};

TEST_P(RobotCountScenario, OutsideOneToSixIsRefusedAtStart) {
  // All six robot files are present and complete, so the count is the only thing wrong with the
  // workspace.
  writeWorkspace(6);
  writeMaxFile(GetParam());
  const auto before = folderContents(folder(), KeptVersions::LeftOut);
  EditorProcess& editor = startEditor();
  EXPECT_EQ(editor.waitForExit(), 1);
  const std::string err = editor.stderrText();
  EXPECT_NE(err.find("ZRVMAX.DAT"), std::string::npos) << err;
  EXPECT_NE(err.find("1 to 6"), std::string::npos) << err;
  EXPECT_EQ(folderContents(folder(), KeptVersions::LeftOut), before);
}

// The nearest counts on either side of the range 1 to 6.
INSTANTIATE_TEST_SUITE_P(Counts, RobotCountScenario, ::testing::Values("7", "0"));

// The robot files hold several values per line, so any save would change their bytes and show in
// the comparison at the end.
TEST_F(Foundation, CtrlCAtTheChoiceEndsWithoutSaving) {
  writeMaxFile("2");
  writeFile("ZARVDAT1.DAT", severalValuesPerLine(unusualRobot(1)));
  writeFile("ZARVDAT2.DAT", severalValuesPerLine(unusualRobot(2)));
  const auto before = folderContents(folder(), KeptVersions::LeftOut);
  EditorProcess& editor = startEditor();
  ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
  // The quit choice is typed but not entered: Ctrl+C must drop it, not carry it out and save.
  editor.type("13");
  ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE? 13"));
  editor.typeChar(U'c', Ctrl);

  int breakRow = 0;
  ASSERT_TRUE(editor.waitUntil(
      [&] {
        // Stops at row 24 because the row below is read too. The text typed so far may stand
        // before "*Break*" on its row, hence ends_with.
        for (int row = 1; row < 25; ++row) {
          if (editor.row(row).ends_with("*Break*") &&
              editor.row(row + 1) == "Hit any key to return to system") {
            breakRow = row;
            return true;
          }
        }
        return false;
      },
      "\"*Break*\" and \"Hit any key to return to system\" below it"));
  // The message must come at or below the prompt, not over the menu.
  EXPECT_GE(breakRow, ChoiceRow);
  editor.typeChar(U' ');
  const int status = editor.waitForExit();
  EXPECT_NE(status, 0);
  EXPECT_EQ(folderContents(folder(), KeptVersions::LeftOut), before);
}

TEST_F(Foundation, HelpAndVersionAnswerOnStandardOutput) {
  for (const char* argument : {"--help", "--version"}) {
    const CommandResult result = runEditorCommand({argument});
    EXPECT_EQ(result.status, 0) << argument;
    EXPECT_FALSE(result.out.empty()) << argument;
    // An escape character would mean that terminal control sequences went out with the answer.
    EXPECT_EQ(result.out.find('\x1b'), std::string::npos) << argument << " touched the terminal";
    EXPECT_EQ(result.err, "") << argument;
  }
  EXPECT_NE(runEditorCommand({"--version"}).out.find(ZOZIZAVI_VERSION), std::string::npos);
  // Neither needs a workspace nor makes one.
  EXPECT_TRUE(folderContents(folder(), KeptVersions::LeftOut).empty());
}

TEST_F(Foundation, AnyOtherArgumentIsRefusedWithTheUsageLine) {
  writeWorkspace(1);
  const auto before = folderContents(folder(), KeptVersions::LeftOut);
  const std::vector<std::vector<std::string>> refused = {
      {"--bogus"}, {"-"}, {"-v"}, {"a", "b"}, {"--", "--help", "b"}};
  for (const auto& args : refused) {
    const CommandResult result = runEditorCommand(args);
    EXPECT_EQ(result.status, 2) << args[0];
    EXPECT_EQ(result.out, "") << args[0];
    // What was wrong, then the usage line.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 2) << result.err;
    EXPECT_TRUE(result.err.starts_with("zozizavi: ")) << result.err;
    EXPECT_NE(result.err.find("\nzozizavi: usage: zozizavi "), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find('\x1b'), std::string::npos) << args[0] << " touched the terminal";
  }
  EXPECT_EQ(folderContents(folder(), KeptVersions::LeftOut), before);
}

struct LocaleCase {
  const char* name;
  // An entry such as "LC_ALL=C.UTF-8" sets a variable; a bare name such as "LANG" takes it out of
  // the environment.
  Environment environment;
};

class TypedLetterScenario : public Foundation, public ::testing::WithParamInterface<LocaleCase> {};

// Without any locale setting, typed letters beyond ASCII were once dropped whole.
TEST_P(TypedLetterScenario, ALetterBeyondAsciiIsOneCharacterOfTheEntry) {
  writeWorkspace(1);
  EditorProcess& editor = startEditor({}, GetParam().environment);
  ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
  // In UTF-8 the two letters take two and three bytes. One Backspace must remove all three bytes
  // of the last one and leave the letter before it whole.
  editor.type("1\u00e9\u20ac");
  ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE? 1\u00e9\u20ac"));
  editor.press(Key::Backspace);
  ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE? 1\u00e9"));
  editor.press(Key::Enter);
  // The entry still holds a letter, so it is refused as text and the next prompt stands three rows
  // below the first.
  ASSERT_TRUE(editor.waitForRow(ChoiceRow + 2, "Redo from start"));
  quit(editor, ChoiceRow + 3);
}

// The last argument names each test after its case; Google Test needs these names to be unique and
// free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Locales, TypedLetterScenario,
    ::testing::Values(LocaleCase{"Utf8Locale", {"LC_ALL=C.UTF-8"}},
                      LocaleCase{"NoLocaleAtAll", {"LANG", "LC_ALL", "LC_CTYPE"}}),
    [](const ::testing::TestParamInfo<LocaleCase>& test) { return std::string(test.param.name); });

// A terminal the editor cannot use is refused in words that say what to change.
TEST_F(Foundation, ATerminalThatCannotBeUsedIsRefusedWithAMessage) {
  const struct {
    const char* term;  // "TERM" alone: not set at all
    const char* message;
  } cases[] = {
      {"TERM=dumb", "cannot place the cursor"},
      {"TERM", "zozizavi: TERM is not set"},
      {"TERM=", "zozizavi: TERM is not set"},
  };
  writeWorkspace(1);
  const std::string before = readFile("ZARVDAT1.DAT");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    EditorProcess& editor = startEditor({}, {c.term});
    EXPECT_EQ(editor.waitForExit(), 1);
    EXPECT_NE(editor.stderrText().find(c.message), std::string::npos) << editor.stderrText();
    // No escape sequence, which such a terminal would show as stray characters.
    EXPECT_EQ(editor.output().find('\x1b'), std::string::npos) << editor.output();
    EXPECT_EQ(readFile("ZARVDAT1.DAT"), before);
  }
}

TEST_F(Foundation, InitMakesSixDefaultRobotsOnceAndTheEditorOpensThem) {
  const CommandResult made = runInit();
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(readFile("ZRVMAX.DAT"), "6\r\n");
  for (int n = 1; n <= 6; ++n) {
    EXPECT_EQ(readFile("ZARVDAT" + std::to_string(n) + ".DAT"), defaultRobotRecord()) << n;
  }
  EXPECT_EQ(folderContents(folder(), KeptVersions::LeftOut).size(), 8u)
      << "six robots, the max file and MOX.TXT";

  // A second run finds the workspace complete and leaves it alone.
  writeFile("ZARVDAT3.DAT", recordText(unusualRobot(3)));
  // Taken after robot 3 was changed: a second run that wrote default robots again would differ
  // from it.
  const auto before = folderContents(folder(), KeptVersions::LeftOut);
  const CommandResult again = runInit();
  EXPECT_EQ(again.status, 0);
  EXPECT_NE(again.out.find("left as they were: ZRVMAX.DAT"), std::string::npos) << again.out;
  EXPECT_EQ(folderContents(folder(), KeptVersions::LeftOut), before);

  EditorProcess& editor = startEditor();
  ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
  quit(editor);
}

TEST_F(Foundation, ShrinkingTheWindowShowsANoticeAndGrowingItBringsTheMenuBack) {
  EditorProcess& editor = startAtMenu();
  ASSERT_TRUE(menuIsShown(editor));

  editor.resize(20, 70);
  ASSERT_TRUE(editor.waitUntil(
      [&] {
        // The rows are joined so that the notice is found wherever it stands, and so that any
        // remains of the menu or the prompt are noticed too.
        std::string all;
        for (int row = 1; row <= editor.rows(); ++row) all += editor.row(row);
        return all.find("80 x 24") != std::string::npos &&
               all.find("CHOICE?") == std::string::npos &&
               all.find(MenuLines[0]) == std::string::npos;
      },
      "a notice asking for 80 x 24 in place of the menu"));

  // However small the window, the size it needs is whole on the first row of the notice,
  // and no row is wider than the window.
  const struct {
    int rows;
    int columns;
    // The words that fit the width. "80 x 24 or" fills 10 columns exactly, and 12 have no room for
    // "more". Up to "needed:" it is 23 columns; "please" would make 30, one too many for 29.
    const char* firstRow;
  } smallWindows[] = {
      {2, 10, "80 x 24 or"},
      {3, 12, "80 x 24 or"},
      {5, 29, "80 x 24 or more needed:"},
      {10, 40, "80 x 24 or more needed: please make the"},
  };
  for (const auto& window : smallWindows) {
    SCOPED_TRACE(std::to_string(window.columns) + " x " + std::to_string(window.rows));
    editor.resize(window.rows, window.columns);
    ASSERT_TRUE(editor.waitUntil(
        [&] {
          for (int row = 1; row <= editor.rows(); ++row) {
            const std::string text = editor.row(row);
            if (text.empty()) continue;
            // The first row that is not empty decides. Its leading blanks are dropped, so the
            // position of the notice across the window does not matter.
            return text.substr(text.find_first_not_of(' ')) == window.firstRow;
          }
          return false;
        },
        "the size needed on the first row of the notice"));
  }
  // The window's own size is told where there is room for it.
  editor.resize(6, 30);
  // The notice gives columns first, whereas resize takes rows first.
  ASSERT_TRUE(editor.waitForText("It is now 30 x 6."));

  // 80 x 24 is large enough: only row 25, which the menu leaves empty, is missing.
  editor.resize(24, 80);
  // The notice had replaced the prompt, so its return shows that the screen was drawn again.
  ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
  EXPECT_TRUE(menuIsShown(editor));

  editor.resize(25, 80);
  ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
  EXPECT_TRUE(menuIsShown(editor));
  // The editor carries on where it was: the prompt still takes the answer.
  quit(editor);
}

}  // namespace
}  // namespace e2e
