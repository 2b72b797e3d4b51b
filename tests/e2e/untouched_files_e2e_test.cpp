// Scenarios of the files of robots nobody changed in a session: a quit leaves each as it is
// on disk, whatever it holds (a merge conflict git left, LF line ends, an edit made outside
// since the start), and a merge conflict is named at the start and by the tools.
#include <string>

#include "harness.h"

namespace e2e {
namespace {

// The default robot as git leaves it after two branches changed its first cell: the marks
// with LF line ends around the two sides, the rest of the record as the editor writes it.
std::string conflictedRobot(const std::string& record) {
  return "<<<<<<< HEAD\n61\r\n=======\n62\r\n>>>>>>> other-branch\n" + record.substr(4);
}

std::string withLinefeeds(const std::string& record) {
  std::string text;
  for (const char c : record) {
    if (c != '\r') text += c;
  }
  return text;
}

class UntouchedFiles : public E2eTest {};

TEST_F(UntouchedFiles, OnlyTheChangedRobotIsWrittenAndTheConflictIsNamedAtStart) {
  writeWorkspace(4);
  const std::string record = defaultRobotRecord();
  const std::string conflicted = conflictedRobot(record);
  writeFile("ZARVDAT3.DAT", conflicted);
  writeFile("ZARVDAT4.DAT", withLinefeeds(record));
  // Robot 2 starts with an empty first cell, so that choice 1 changes it.
  writeFile("ZARVDAT2.DAT", "0" + record.substr(2));

  EditorProcess& editor = startEditor();
  ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
  EXPECT_TRUE(editor.waitForRow(
      25, "ZARVDAT3.DAT HOLDS A MERGE CONFLICT: RESOLVE IT BEFORE YOU CHANGE ROBOT 3"));
  // A checkout while the editor runs gives robot 1's file other bytes.
  const std::string editedOutside = "1\r\n" + record.substr(4);
  writeFile("ZARVDAT1.DAT", editedOutside);
  restoreDefaultProgram(editor, 2);
  EXPECT_EQ(editor.row(25),
            "ZARVDAT3.DAT HOLDS A MERGE CONFLICT: RESOLVE IT BEFORE YOU CHANGE ROBOT 3");
  quit(editor);

  EXPECT_EQ(readFile("ZARVDAT1.DAT"), editedOutside);
  EXPECT_EQ(readFile("ZARVDAT2.DAT"), record);
  EXPECT_EQ(readFile("ZARVDAT3.DAT"), conflicted);
  EXPECT_EQ(readFile("ZARVDAT4.DAT"), withLinefeeds(record));

  // The tools say it in words: the check in one finding, the listing on standard error.
  const CommandResult check = runCheck({"ZARVDAT3.DAT"});
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.out,
            "ZARVDAT3.DAT: the file holds a merge conflict (lines <<<<<<<, ======= and >>>>>>>): "
            "resolve it before the editor reads it\n");
  const CommandResult print = runPrint({"ZARVDAT3.DAT"});
  EXPECT_EQ(print.status, 0) << print.err;
  EXPECT_EQ(print.err,
            "zozizavi-print: ZARVDAT3.DAT holds a merge conflict (lines <<<<<<<, ======= and "
            ">>>>>>>): resolve it before the editor reads it\n");
  EXPECT_EQ(runPrint({"ZARVDAT4.DAT"}).err, "");
}

}  // namespace
}  // namespace e2e
