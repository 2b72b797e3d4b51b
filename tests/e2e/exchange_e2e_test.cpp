// Scenarios of the file commands (menu choices 2, 3, 6 and 7) on the real program: the
// files they write, checked byte for byte, and a session that outlives every failure.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

// The record of a robot whose 144 codes all differ, negatives among them, with hardware
// outside the hardware editor's limits.
std::vector<int> patternedRecord() {
  std::vector<int> values;
  for (int k = 1; k <= 144; ++k) values.push_back(k % 2 != 0 ? k * 5 : -k * 3);
  values.insert(values.end(), {4, 2, -1, 9, 0});
  return values;
}

// The bare program of a record: its codes row after row, 16 to a line.
std::string bareProgramText(const std::vector<int>& record) {
  std::string text;
  for (int y = 1; y <= 9; ++y) {
    for (int x = 1; x <= 16; ++x) {
      if (x > 1) text += ',';
      text += std::to_string(record[(x - 1) * 9 + (y - 1)]);
    }
    text += "\r\n";
  }
  return text;
}

class Exchange : public E2eTest {
 protected:
  // Runs one file command from the menu: choice, robot number, then the typed name.
  static void runFileCommand(EditorProcess& editor, int choice, int robot,
                             std::string_view name) {
    ASSERT_TRUE(editor.waitForRow(15, "CHOICE?"));
    editor.typeLine(std::to_string(choice));
    ASSERT_TRUE(editor.waitForRow(16, "FOR WHICH ROBOT?"));
    editor.typeLine(std::to_string(robot));
    ASSERT_TRUE(editor.waitForRow(18, "(NO PUNCTUATION,8-LETTERS MAX):"));
    editor.typeLine(name);
  }
};

TEST_F(Exchange, SaveLoadExportAndImportWriteTheFilesByteForByte) {
  const std::vector<int> record = patternedRecord();
  writeMaxFile("3");
  writeFile("ZARVDAT1.DAT", recordText(record));
  writeFile("ZARVDAT2.DAT", defaultRobotRecord());
  writeFile("ZARVDAT3.DAT", defaultRobotRecord());
  EditorProcess& editor = startEditor();

  ASSERT_NO_FATAL_FAILURE(runFileCommand(editor, 3, 1, "keep1"));
  ASSERT_TRUE(editor.waitForRow(15, "CHOICE?"));
  EXPECT_EQ(readFile("KEEP1.ZRV"), recordText(record));

  ASSERT_NO_FATAL_FAILURE(runFileCommand(editor, 2, 2, "Keep1"));
  ASSERT_TRUE(editor.waitForRow(15, "CHOICE?"));
  editor.typeLine("7");
  ASSERT_TRUE(editor.waitForRow(16, "FOR WHICH ROBOT?"));
  editor.typeLine("1");
  ASSERT_TRUE(editor.waitForRow(17, "ENTER NAME OF THE FILE:    (ENTER=CANCEL)"));
  editor.typeLine("grid");
  ASSERT_TRUE(editor.waitForRow(15, "CHOICE?"));
  EXPECT_EQ(readFile("GRID.MOX"), bareProgramText(record));

  ASSERT_NO_FATAL_FAILURE(runFileCommand(editor, 6, 3, "GRID"));
  ASSERT_TRUE(editor.waitForRow(15, "CHOICE?"));
  editor.typeLine("13");
  EXPECT_EQ(editor.waitForExit(), 0);

  EXPECT_EQ(readFile("ZARVDAT1.DAT"), recordText(record));
  EXPECT_EQ(readFile("ZARVDAT2.DAT"), recordText(record));
  std::vector<int> imported(record.begin(), record.begin() + 144);
  imported.insert(imported.end(), {2, 1, 3, 3, 100});
  EXPECT_EQ(readFile("ZARVDAT3.DAT"), recordText(imported));
}

TEST_F(Exchange, FailedLoadsKeepTheSessionAndTheRobot) {
  const std::vector<int> record = patternedRecord();
  writeMaxFile("2");
  writeFile("ZARVDAT1.DAT", defaultRobotRecord());
  writeFile("ZARVDAT2.DAT", recordText(record));
  writeFile("SHORT.ZRV", recordText(std::vector<int>(148, 1)));
  writeFile("WIDE.MOX", bareProgramText(record) + "1,2,40000\r\n");
  writeFile("HUGE.MOX", recordText(std::vector<int>(100, 1)) + "40000\r\n");
  writeFile("LOCKED.ZRV", defaultRobotRecord());
  std::filesystem::permissions(folder() / "LOCKED.ZRV", std::filesystem::perms::none);
  std::filesystem::create_directory(folder() / "DIR.ZRV");
  // A user whom file permissions hold back, given the folder and its files.
  handOverWorkspace();
  EditorProcess& editor = startEditorAsUser();

  const struct {
    int choice;
    const char* name;
    const char* codeLine;
    const char* meaningLine;
  } failures[] = {
      {2, "short", "ERROR CODE: 62", "INPUT PAST END OF FILE: SHORT.ZRV"},
      {2, "nofile", "ERROR CODE: 53", "FILE NOT FOUND: NOFILE.ZRV"},
      {6, "huge", "ERROR CODE: 6", "OVERFLOW: HUGE.MOX"},
      {2, "dir", "ERROR CODE: 75", "IS A FOLDER: DIR.ZRV"},
      {2, "locked", "ERROR CODE: 70", "PERMISSION DENIED: LOCKED.ZRV"},
  };
  for (const auto& failure : failures) {
    ASSERT_NO_FATAL_FAILURE(runFileCommand(editor, failure.choice, 2, failure.name));
    ASSERT_TRUE(editor.waitForRow(22, "PRESS ANY KEY TO CONTINUE:")) << failure.name;
    EXPECT_EQ(editor.row(19), "AN ERROR OCCURRED.");
    EXPECT_EQ(editor.row(20), failure.codeLine);
    EXPECT_EQ(editor.row(21), failure.meaningLine);
    editor.type("x");
  }
  // Values after the 144th are never read, so the one that would not fit does no harm.
  ASSERT_NO_FATAL_FAILURE(runFileCommand(editor, 6, 1, "wide"));
  ASSERT_TRUE(editor.waitForRow(15, "CHOICE?"));
  editor.typeLine("13");
  EXPECT_EQ(editor.waitForExit(), 0);

  EXPECT_EQ(readFile("ZARVDAT2.DAT"), recordText(record));
  std::vector<int> imported(record.begin(), record.begin() + 144);
  imported.insert(imported.end(), {2, 1, 3, 3, 100});
  EXPECT_EQ(readFile("ZARVDAT1.DAT"), recordText(imported));
}

TEST_F(Exchange, MistypedNamesBeepAndWaitForAKey) {
  writeWorkspace(1);
  EditorProcess& editor = startEditor();

  ASSERT_NO_FATAL_FAILURE(runFileCommand(editor, 3, 1, "toolongname"));
  ASSERT_TRUE(editor.waitForRow(20, "PRESS ANY KEY TO CONTINUE:"));
  EXPECT_EQ(editor.row(19), "TOO LONG.");
  EXPECT_EQ(editor.bells(), 1);
  editor.type("x");

  ASSERT_NO_FATAL_FAILURE(runFileCommand(editor, 7, 1, "2bad"));
  ASSERT_TRUE(editor.waitForRow(22, "PRESS ANY KEY TO CONTINUE:"));
  EXPECT_EQ(editor.row(19), "CHARACTERS IN FILE NAME MUST BE");
  EXPECT_EQ(editor.row(20), "LETTERS AND NUMBERS ONLY, AND MUST");
  EXPECT_EQ(editor.row(21), "START WITH A LETTER.");
  EXPECT_EQ(editor.bells(), 2);
  editor.type("x");

  // Enter alone cancels without a sound and without a wait.
  ASSERT_NO_FATAL_FAILURE(runFileCommand(editor, 3, 1, ""));
  ASSERT_TRUE(editor.waitForRow(15, "CHOICE?"));
  editor.typeLine("13");
  EXPECT_EQ(editor.waitForExit(), 0);
  EXPECT_EQ(editor.bells(), 2);

  for (const auto& entry : std::filesystem::directory_iterator(folder())) {
    const std::string extension = entry.path().extension().string();
    EXPECT_TRUE(extension != ".ZRV" && extension != ".MOX") << entry.path();
  }
}

}  // namespace
}  // namespace e2e
