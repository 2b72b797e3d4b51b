// What each program does when its standard output or error cannot be written: it says
// "NAME: write error: REASON" on standard error, as GNU tools do, and ends with its failure
// status, whatever it was printing, a short text or one longer than a stdio buffer.
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

class OutputErrors : public E2eTest {
 protected:
  static std::string quoted(const char* binary) { return std::string("'") + binary + "'"; }

  // A robot whose every cell holds a known code: its printout is far longer than the 4 kB
  // stdio keeps, so the write fails in the middle, not at the last flush.
  static std::string everyCellCoded() {
    std::vector<int> values(144, 7);
    for (const int hardware : {2, 1, 3, 3, 100}) values.push_back(hardware);
    return recordText(values);
  }
};

TEST_F(OutputErrors, AFailedWriteOfStandardOutputIsSaidWithItsReasonAndTheFailureStatus) {
  writeWorkspace(2);
  writeFile("FULL.ZRV", everyCellCoded());
  std::string bad = defaultRobotRecord();
  bad.replace(0, 2, "41");
  writeFile("BAD.ZRV", bad);
  std::string manyFiles;
  for (int i = 0; i < 100; ++i) manyFiles += " BAD.ZRV";
  // A quit that replaced robot 1 leaves a version to list.
  {
    EditorProcess& editor = startEditor();
    ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
    editor.typeLine("10");
    ASSERT_TRUE(editor.waitForText("WHICH ROBOT?"));
    editor.typeLine("1");
    ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
    editor.typeLine("13");
    ASSERT_EQ(editor.waitForExit(), 0);
  }
  const struct {
    const char* program;
    std::string command;
    int status;
  } cases[] = {
      {"zozizavi", quoted(ZOZIZAVI_BINARY) + " --help", 1},
      {"zozizavi-init", "mkdir new && " + quoted(ZOZIZAVI_INIT_BINARY) + " new", 1},
      {"zozizavi-print", quoted(ZOZIZAVI_PRINT_BINARY) + " ZARVDAT2.DAT", 1},
      {"zozizavi-print", quoted(ZOZIZAVI_PRINT_BINARY) + " FULL.ZRV", 1},
      // 1 would say that something was found.
      {"zozizavi-check", quoted(ZOZIZAVI_CHECK_BINARY) + " BAD.ZRV", 2},
      {"zozizavi-check", quoted(ZOZIZAVI_CHECK_BINARY) + manyFiles, 2},
      {"zozizavi-history", quoted(ZOZIZAVI_HISTORY_BINARY), 1},
      {"zozizavi-history", quoted(ZOZIZAVI_HISTORY_BINARY) + " --print ZARVDAT1.DAT", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const CommandResult full = runShell("(" + c.command + ") >/dev/full");
    EXPECT_EQ(full.status, c.status);
    EXPECT_EQ(full.err, std::string(c.program) + ": write error: No space left on device\n");
  }
}

// Standard error that cannot be written tells nobody anything; the status says it.
TEST_F(OutputErrors, AFailedWriteOfStandardErrorEndsWithTheFailureStatus) {
  writeWorkspace(1);
  writeJournalLeftBehind("ZARVDAT1.DAT", defaultRobotRecord());
  const CommandResult full = runShell(quoted(ZOZIZAVI_CHECK_BINARY) + " 2>/dev/full");
  EXPECT_EQ(full.status, 2);
  EXPECT_EQ(full.out, "");
  // The same check with standard error to be read ends well: it was only the message.
  writeJournalLeftBehind("ZARVDAT1.DAT", defaultRobotRecord());
  const CommandResult told = runCheck({});
  EXPECT_EQ(told.status, 0);
  EXPECT_NE(told.err.find("cut short has been completed"), std::string::npos) << told.err;
}

}  // namespace
}  // namespace e2e
