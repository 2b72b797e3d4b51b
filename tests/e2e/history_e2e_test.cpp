// The player's story of the earlier versions: a robot randomized by mistake and saved at
// quit comes back with zozizavi-history, and the restore itself can be undone. Editor
// runs and the tool's commands alternate, each command checked for its status and output.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

// A bare program of zeros, as the editor writes one.
std::string zeroProgram() {
  std::string text;
  for (int y = 1; y <= 9; ++y) {
    for (int x = 1; x <= 16; ++x) text += x == 1 ? "0" : ",0";
    text += "\r\n";
  }
  return text;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// One command of zozizavi-history and what it must give: the status, and texts that
// standard output and standard error must hold (an exact output where exactOut is set).
struct Step {
  std::vector<std::string> args;
  int status;
  std::vector<std::string> outHolds;
  std::vector<std::string> errHolds;
  const std::string* exactOut = nullptr;
};

class History : public E2eTest {
 protected:
  void runSteps(const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      std::string line;
      for (const std::string& arg : step.args) line += " " + arg;
      SCOPED_TRACE("zozizavi-history" + line);
      const CommandResult result = runHistory(step.args);
      EXPECT_EQ(result.status, step.status) << result.err;
      for (const std::string& text : step.outHolds) {
        EXPECT_NE(result.out.find(text), std::string::npos) << "no '" << text << "' in:\n"
                                                           << result.out;
      }
      for (const std::string& text : step.errHolds) {
        EXPECT_NE(result.err.find(text), std::string::npos) << "no '" << text << "' in:\n"
                                                           << result.err;
      }
      if (step.exactOut != nullptr) {
        EXPECT_EQ(result.out, *step.exactOut);
      }
    }
  }

  // The three listings (choices 11, 8 and 9) without their bytes free; the rows of the
  // two DIR listings cut to the names and counts (sizes and times change from run to run).
  static std::vector<std::string> listings(EditorProcess& editor) {
    std::vector<std::string> rows;
    const struct {
      const char* choice;
      const char* last;  // the listing is whole once this is drawn
      std::size_t width;
    } listings[] = {{"11", "PRESS ANY KEY TO CONTINUE:", 80},
                    {"8", "bytes free", 18},
                    {"9", "bytes free", 18}};
    for (const auto& listing : listings) {
      EXPECT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
      editor.typeLine(listing.choice);
      EXPECT_TRUE(editor.waitForText(listing.last));
      for (int row = 1; row <= 25; ++row) {
        const std::string text = editor.row(row);
        if (text.find("ytes free") == std::string::npos) rows.push_back(text.substr(0, listing.width));
      }
      editor.type(" ");
    }
    return rows;
  }

  static void chooseRobot(EditorProcess& editor, const char* choice) {
    ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
    editor.typeLine(choice);
    ASSERT_TRUE(editor.waitForText("WHICH ROBOT?"));
    editor.typeLine("1");
  }
};

TEST_F(History, ARandomizedRobotComesBackAndTheRestoreCanBeUndone) {
  writeWorkspace(2);
  writeFile("KEEP.ZRV", defaultRobotRecord());
  writeFile("GRID.MOX", zeroProgram());
  const std::string original = defaultRobotRecord();

  // Robot 1 randomized by mistake, saved over KEEP.ZRV and exported over GRID.MOX, then
  // written over its workspace file at quit.
  EditorProcess& first = startEditor();
  const std::vector<std::string> listingsBefore = listings(first);
  ASSERT_NO_FATAL_FAILURE(chooseRobot(first, "10"));
  ASSERT_NO_FATAL_FAILURE(chooseRobot(first, "3"));
  ASSERT_TRUE(first.waitForRow(18, "(NO PUNCTUATION,8-LETTERS MAX):"));
  first.typeLine("KEEP");
  ASSERT_NO_FATAL_FAILURE(chooseRobot(first, "7"));
  ASSERT_TRUE(first.waitForRow(17, "ENTER NAME OF THE FILE:    (ENTER=CANCEL)"));
  first.typeLine("GRID");
  ASSERT_NO_FATAL_FAILURE(quit(first));
  const std::string randomized = readFile("ZARVDAT1.DAT");
  ASSERT_NE(randomized, original);
  EXPECT_EQ(readFile("KEEP.ZRV"), randomized);
  const std::string zeros = zeroProgram();

  runSteps({
      // One version each of the three replaced files; robot 2 was written unchanged.
      {{}, 0, {"GRID.MOX\n    1  ", "KEEP.ZRV\n    1  ", "ZARVDAT1.DAT\n    1  ", "cells differ"}, {}},
      {{"--print", "ZARVDAT1.DAT"}, 0, {}, {}, &original},
      {{"--print", "keep.zrv", "1"}, 0, {}, {}, &original},
      {{"--print", "GRID.MOX"}, 0, {}, {}, &zeros},
      {{"--print", "ZARVDAT1.DAT", "2"}, 1, {}, {"ZARVDAT1.DAT has 1 earlier version, no version 2",
                                                 "There are:\nGRID.MOX\n"}},
      {{"--print", "ZARVDAT2.DAT"}, 1, {}, {"ZARVDAT2.DAT has no earlier versions"}},
      {{"--print"}, 2, {}, {"usage: zozizavi-history"}},
      {{"--restore", "ZARVDAT1.DAT", "0"}, 2, {}, {"usage: zozizavi-history"}},
      {{".", "..", "--print"}, 2, {}, {"usage: zozizavi-history"}},
      {{"nowhere"}, 2, {}, {"no such folder: nowhere"}},
  });
  const CommandResult listed = runHistory({});
  EXPECT_EQ(linesOf(listed.out).size(), 6u) << listed.out;
  // In a pipe the version prints as the robot itself did.
  writeFile("ORIGINAL.ZRV", original);
  const CommandResult piped = runShell(std::string("'") + ZOZIZAVI_HISTORY_BINARY +
                                       "' --print ZARVDAT1.DAT | '" + ZOZIZAVI_PRINT_BINARY + "' -");
  const CommandResult printed = runPrint({"ORIGINAL.ZRV"});
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out.substr(piped.out.find('\n')), printed.out.substr(printed.out.find('\n')));
  std::filesystem::remove(folder() / "ORIGINAL.ZRV");

  // The listings show what they showed before the history folder was there, and a quit
  // without changes keeps nothing. The start removes what a run killed while it kept a
  // version left half written.
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ::waitpid(ended, nullptr, 0);
  const std::string halfWritten =
      ".zozizavi-history/.ZARVDAT1.20261221-080828-736606.DAT." + std::to_string(ended) + ".0.tmp";
  writeFile(halfWritten, original.substr(0, 100));
  EditorProcess& second = startEditor();
  EXPECT_EQ(listings(second), listingsBefore);
  EXPECT_FALSE(std::filesystem::exists(folder() / halfWritten));
  ASSERT_NO_FATAL_FAILURE(quit(second));
  EXPECT_EQ(runHistory({}).out, listed.out);

  // No restore while an editor works in the folder.
  EditorProcess& third = startEditor();
  ASSERT_TRUE(third.waitForRow(ChoiceRow, "CHOICE?"));
  runSteps({{{"--restore", "ZARVDAT1.DAT"}, 1, {}, {"is in use by zozizavi (process ",
                                                    "Nothing was restored"}}});
  EXPECT_EQ(readFile("ZARVDAT1.DAT"), randomized);
  ASSERT_NO_FATAL_FAILURE(quit(third));

  runSteps({
      {{"--restore", "zarvdat1.dat"}, 0,
       {"ZARVDAT1.DAT: version 1 of ", " put back; what the file held before is version 1 now\n"},
       {}},
      // The randomized robot is the newest version now; the one restored is the file again.
      {{}, 0, {"ZARVDAT1.DAT\n    1  ", " cells differ\n    2  ",
               "  the same bytes as the file\n"}, {}},
      {{"--print", "ZARVDAT1.DAT", "1"}, 0, {}, {}, &randomized},
      {{"--restore", "ZARVDAT1.DAT", "2"}, 1, {}, {"ZARVDAT1.DAT holds version 2 already"}},
  });
  EXPECT_EQ(readFile("ZARVDAT1.DAT"), original);

  // A file that is gone comes back with nothing of it to keep.
  std::filesystem::remove(folder() / "ZARVDAT1.DAT");
  const CommandResult putBack = runHistory({"--restore", "ZARVDAT1.DAT", "2"});
  EXPECT_EQ(putBack.status, 0) << putBack.err;
  EXPECT_TRUE(putBack.out.starts_with("ZARVDAT1.DAT: version 2 of ") &&
              putBack.out.ends_with(" put back\n"))
      << putBack.out;
  EXPECT_EQ(readFile("ZARVDAT1.DAT"), original);
  EXPECT_EQ(linesOf(runHistory({}).out).size(), linesOf(listed.out).size() + 1);
}

// Neither the workspace folder nor the state folder can take a version: the robot is
// saved all the same, and the editor says at its end which version was not kept.
TEST_F(History, AVersionKeptNowhereLeavesTheSaveAndIsToldAtTheEnd) {
  writeWorkspace(1);
  writeFile(".zozizavi-history", "a file where the folder would be");
  writeFile("state", "");
  EditorProcess& editor = startEditor({}, {"XDG_STATE_HOME=" + (folder() / "state").string()});
  ASSERT_NO_FATAL_FAILURE(chooseRobot(editor, "10"));
  ASSERT_NO_FATAL_FAILURE(quit(editor));
  EXPECT_NE(readFile("ZARVDAT1.DAT"), defaultRobotRecord());
  EXPECT_NE(editor.stderrText().find(
                "zozizavi: saved without keeping its earlier version: ZARVDAT1.DAT (.zozizavi-history: "),
            std::string::npos)
      << editor.stderrText();
  EXPECT_EQ(runHistory({}).status, 1);
}

// The versions are those of the folder the tool works in: a name with a folder in it would
// put another folder's version over this folder's file, holding only this folder's lock.
// A version that reads as no robot is never put back either.
TEST_F(History, OnlyAPlainNameIsRestoredAndOnlyWhatReadsAsARobot) {
  std::filesystem::create_directories(folder() / "rx/.zozizavi-history");
  std::filesystem::create_directories(folder() / "ry/.zozizavi-history");
  std::filesystem::permissions(folder() / "rx/.zozizavi-history", std::filesystem::perms::owner_all);
  std::filesystem::permissions(folder() / "ry/.zozizavi-history", std::filesystem::perms::owner_all);
  const std::string robot = defaultRobotRecord();
  writeFile("rx/ZARVDAT1.DAT", robot);
  writeFile("ry/ZARVDAT1.DAT", robot);
  writeFile("rx/.zozizavi-history/ZARVDAT1.20200101-000000-000000.DAT", "rx's robot\r\n");
  writeFile("ry/.zozizavi-history/ZARVDAT1.20200101-000000-000000.DAT", "1\r\n2\r\n");
  writeFile("ry/.zozizavi-history/GRID.20200101-000000-000000.MOX", "1,2\r\n");
  runSteps({
      {{"ry", "--restore", "../rx/ZARVDAT1.DAT"}, 2, {},
       {"zozizavi-history: --restore takes the name of a file of the workspace, without a "
        "folder: ../rx/ZARVDAT1.DAT\n"}},
      {{"ry", "--print", "rx/ZARVDAT1.DAT"}, 2, {}, {"without a folder: rx/ZARVDAT1.DAT"}},
      {{"ry", "--restore", ".."}, 2, {}, {"without a folder: ..\n"}},
      {{"ry", "--restore", "ZARVDAT1.DAT"}, 1, {},
       {"version 1 of ZARVDAT1.DAT is not put back: it is no robot record (error 62, input past "
        "end of file). Nothing was restored"}},
      {{"ry", "--restore", "GRID.MOX"}, 1, {}, {"it is no bare program (error 62, "}},
  });
  EXPECT_EQ(readFile("ry/ZARVDAT1.DAT"), robot);
  EXPECT_EQ(readFile("rx/ZARVDAT1.DAT"), robot);
  EXPECT_FALSE(fileExists("ry/GRID.MOX"));
}

}  // namespace
}  // namespace e2e
