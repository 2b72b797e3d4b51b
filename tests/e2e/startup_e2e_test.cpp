// Scenarios of starting up as a new user meets them: the folder argument, a folder without
// a workspace, zozizavi-init repairing a workspace, zozizavi-print, and the lock that keeps
// a second editor out of a folder in use.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "harness.h"

namespace e2e {
namespace {

std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int lineCount(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Nothing of a curses screen: no switch to the alternate screen, no character drawn.
::testing::AssertionResult screenUntouched(const EditorProcess& editor) {
  if (editor.alternateScreen()) return ::testing::AssertionFailure() << "took the screen";
  for (int row = 1; row <= editor.rows(); ++row) {
    if (!editor.row(row).empty()) {
      return ::testing::AssertionFailure() << "drew on row " << row << ":\n"
                                           << editor.screenText();
    }
  }
  return ::testing::AssertionSuccess();
}

// The names a run of zozizavi-init reports on its "made" line.
std::vector<std::string> madeNames(const std::string& out) {
  const std::string marker = "zozizavi-init: made ";
  const std::size_t start = out.find(marker);
  if (start == std::string::npos) return {};
  std::istringstream names(out.substr(start + marker.size(), out.find('\n', start) - start -
                                                                  marker.size()));
  std::vector<std::string> made;
  for (std::string name; std::getline(names, name, ',');) {
    made.push_back(name.substr(name.find_first_not_of(' ')));
  }
  return made;
}

class Startup : public E2eTest {};

// --- the folder argument ---

TEST_F(Startup, TheFolderArgumentReadsAndWritesThatFolderOnly) {
  std::filesystem::create_directory(folder() / "my robots");
  writeFile("my robots/ZRVMAX.DAT", "1\r\n");
  writeFile("my robots/ZARVDAT1.DAT", defaultRobotRecord());
  EditorProcess& editor = startEditor({"my robots"});
  ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
  // The first randomize of a run puts 71 into cell (1, 1), the record's first value.
  editor.typeLine("10");
  ASSERT_TRUE(editor.waitForText("WHICH ROBOT?"));
  editor.typeLine("1");
  ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
  quit(editor);
  EXPECT_TRUE(readFile("my robots/ZARVDAT1.DAT").starts_with("71\r\n"));
  EXPECT_EQ(folderContents(folder()).size(), 1u) << "a file was written beside the folder";
}

struct BadFolderCase {
  const char* name;
  const char* argument;
  const char* message;
  // What the editor says after the message; a missing folder is what zozizavi-init makes.
  const char* editorHint = "";
};

class BadFolderScenario : public Startup, public ::testing::WithParamInterface<BadFolderCase> {};

TEST_P(BadFolderScenario, IsRefusedWithOneLineAndStatus2BeforeTheScreenIsTaken) {
  writeWorkspace(1);
  const auto before = folderContents(folder());
  const BadFolderCase& bad = GetParam();
  EditorProcess& editor = startEditor({bad.argument});
  EXPECT_EQ(editor.waitForExit(), 2);
  EXPECT_TRUE(screenUntouched(editor));
  EXPECT_EQ(editor.stderrText(), std::string("zozizavi: ") + bad.message + bad.editorHint +
                                     "\n");

  const CommandResult init = runInit({bad.argument});
  EXPECT_EQ(init.status, 2);
  EXPECT_EQ(init.err, std::string("zozizavi-init: ") + bad.message + "\n");
  EXPECT_EQ(folderContents(folder()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, BadFolderScenario,
    ::testing::Values(BadFolderCase{"Missing", "no/such", "no such folder: no/such",
                                    "; make a workspace there with: " ZOZIZAVI_INIT_BINARY
                                    " no/such"},
                      BadFolderCase{"PlainFile", "ZARVDAT1.DAT", "ZARVDAT1.DAT is not a folder"}),
    [](const ::testing::TestParamInfo<BadFolderCase>& test) {
      return std::string(test.param.name);
    });

// A folder that is not there yet: the editor names the zozizavi-init line that makes it
// with its workspace, and that line works.
TEST_F(Startup, AMissingFolderGivesTheInitLineThatMakesItAndThatLineWorks) {
  EditorProcess& editor = startEditor({"new robots"});
  EXPECT_EQ(editor.waitForExit(), 2);
  const std::string said = editor.stderrText();
  const std::string hint = "zozizavi: no such folder: new robots; make a workspace there with: ";
  ASSERT_TRUE(said.starts_with(hint)) << said;
  const std::string command = said.substr(hint.size(), said.size() - hint.size() - 1);
  EXPECT_EQ(command, std::string(ZOZIZAVI_INIT_BINARY) + " 'new robots'");
  const CommandResult init = runShell(command);
  EXPECT_EQ(init.status, 0) << init.err;
  EXPECT_TRUE(init.out.starts_with("zozizavi-init: made the folder new robots\n")) << init.out;
  EXPECT_TRUE(fileExists("new robots/ZRVMAX.DAT"));
  EditorProcess& again = startSecondEditor({"new robots"});
  EXPECT_TRUE(again.waitForRow(ChoiceRow, "CHOICE?"));
  quit(again);
}

// --- a folder without a workspace ---

struct EmptyFolderCase {
  const char* name;
  std::vector<std::string> args;
  const char* workspace;     // where the workspace belongs, inside the scenario's folder
  const char* commandTail;   // how the command that makes it ends
};

class EmptyFolderScenario : public Startup,
                            public ::testing::WithParamInterface<EmptyFolderCase> {};

TEST_P(EmptyFolderScenario, SaysSoWithTheCommandThatMakesOneAndThatCommandWorks) {
  const EmptyFolderCase& empty = GetParam();
  std::filesystem::create_directories(folder() / empty.workspace);
  writeFile("notes.txt", "not a robot");
  EditorProcess& editor = startEditor(empty.args);
  EXPECT_EQ(editor.waitForExit(), 1);
  EXPECT_TRUE(screenUntouched(editor));
  const std::string err = editor.stderrText();
  EXPECT_EQ(lineCount(err), 1) << err;
  const std::string where = std::filesystem::canonical(folder() / empty.workspace).string();
  EXPECT_NE(err.find("no workspace in " + where + " "), std::string::npos) << err;

  const std::string marker = "make one with: ";
  const std::size_t at = err.find(marker);
  ASSERT_NE(at, std::string::npos) << err;
  const std::string command = err.substr(at + marker.size(), err.size() - at - marker.size() - 1);
  EXPECT_TRUE(command.ends_with(std::string("zozizavi-init") + empty.commandTail)) << command;

  // Pasted into a shell where the editor was started, it makes the workspace.
  const CommandResult made = runShell(command);
  EXPECT_EQ(made.status, 0) << made.err;
  EditorProcess& again = startEditor(empty.args);
  ASSERT_TRUE(again.waitForRow(ChoiceRow, "CHOICE?"));
  quit(again);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, EmptyFolderScenario,
    ::testing::Values(EmptyFolderCase{"CurrentFolder", {}, ".", ""},
                      EmptyFolderCase{"NamedFolder", {"robots"}, "robots", " robots"},
                      EmptyFolderCase{"NameWithABlank", {"my robots"}, "my robots",
                                      " 'my robots'"},
                      EmptyFolderCase{"NameWithADash", {"--", "-x"}, "-x", " -- -x"}),
    [](const ::testing::TestParamInfo<EmptyFolderCase>& test) {
      return std::string(test.param.name);
    });

// A missing max file beside a robot file is a broken workspace, not an empty folder: that
// still ends through the error trap, whatever the letter case of the robot file.
TEST_F(Startup, ARobotFileInAnyLetterCaseMakesItAWorkspace) {
  writeFile("zarvdat2.dat", defaultRobotRecord());
  EditorProcess& editor = startEditor();
  ASSERT_TRUE(editor.waitForRow(2, "ERROR CODE: 53"));
  editor.typeChar(U'x');
  EXPECT_EQ(editor.waitForExit(milliseconds(4000)), 1);
}

// A folder that may be entered but not listed: without a listing no name can be looked up
// in another letter case, so the editor cannot tell whether a workspace is there.
TEST_F(Startup, AFolderThatCannotBeListedIsReportedInOneLineBeforeTheScreenIsTaken) {
  std::filesystem::create_directory(folder() / "locked");
  writeFile("locked/zrvmax.dat", "1\r\n");
  std::filesystem::permissions(folder() / "locked", std::filesystem::perms::owner_write |
                                                        std::filesystem::perms::owner_exec |
                                                        std::filesystem::perms::others_exec);
  // As root the folder's permissions would not hold: the editor runs as nobody then.
  const std::string asUser =
      ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  const CommandResult run = runShell(asUser + ZOZIZAVI_BINARY + " locked");
  std::filesystem::permissions(folder() / "locked", std::filesystem::perms::owner_all);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.err, "zozizavi: cannot read the folder " + (folder() / "locked").string() +
                         ": error 70 (permission denied)\n");
}

// --- zozizavi-init ---

TEST_F(Startup, InitMakesOnlyTheMissingFilesAndKeepsTheRobotCount) {
  ASSERT_EQ(runInit().status, 0);
  EXPECT_EQ(readFile("MOX.TXT"), fileBytes(ZOZIZAVI_CODE_REFERENCE));

  // A workspace of three robots, one of them in lower case, one changed, one missing.
  writeMaxFile("3");
  std::filesystem::rename(folder() / "ZARVDAT1.DAT", folder() / "zarvdat1.dat");
  writeFile("ZARVDAT2.DAT", recordText(std::vector<int>(149, 7)));
  std::filesystem::remove(folder() / "ZARVDAT3.DAT");
  std::filesystem::remove(folder() / "MOX.TXT");
  writeFile("mox.txt", "my own notes");
  auto expected = folderContents(folder());
  expected["ZARVDAT3.DAT"] = defaultRobotRecord();

  const CommandResult repair = runInit();
  EXPECT_EQ(repair.status, 0) << repair.err;
  EXPECT_EQ(folderContents(folder()), expected);
  EXPECT_EQ(madeNames(repair.out), std::vector<std::string>{"ZARVDAT3.DAT"}) << repair.out;
  EXPECT_NE(repair.out.find("left as they were: ZRVMAX.DAT, zarvdat1.dat, ZARVDAT2.DAT, mox.txt"),
            std::string::npos)
      << repair.out;
  EXPECT_NE(repair.out.find("3 robots"), std::string::npos) << repair.out;

  // Complete now: a third run makes nothing.
  const CommandResult third = runInit();
  EXPECT_EQ(third.status, 0);
  EXPECT_TRUE(madeNames(third.out).empty()) << third.out;
  EXPECT_EQ(folderContents(folder()), expected);
}

// A max file that the editor would refuse is not guessed at: init says so and makes nothing.
TEST_F(Startup, InitMakesNothingBesideAMaxFileItCannotUse) {
  const struct {
    const char* content;
    const char* message;
  } cases[] = {
      {"9\r\n", "zozizavi-init: ZRVMAX.DAT does not hold a robot count from 1 to 6; correct it "
                "or remove it. Nothing was made\n"},
      {"7", "zozizavi-init: ZRVMAX.DAT does not hold a robot count from 1 to 6; correct it "
            "or remove it. Nothing was made\n"},
  };
  for (const auto& c : cases) {
    writeFile("ZRVMAX.DAT", c.content);
    const CommandResult result = runInit();
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, c.message);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(folderContents(folder()).size(), 1u);
  }
}

// An empty workspace file is what a run killed between making a file and writing it leaves
// where the file system has neither hard links nor a rename that never replaces: a rerun
// makes it as if it were missing.
TEST_F(Startup, InitMakesAnEmptyWorkspaceFileAnew) {
  writeFile("ZRVMAX.DAT", "");
  writeFile("ZARVDAT2.DAT", "");
  writeFile("MOX.TXT", "");
  const CommandResult result = runInit();
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(readFile("ZRVMAX.DAT"), "6\r\n");
  EXPECT_EQ(readFile("ZARVDAT2.DAT"), defaultRobotRecord());
  EXPECT_NE(readFile("MOX.TXT"), "");
  EXPECT_NE(result.out.find("made ZRVMAX.DAT, ZARVDAT1.DAT, ZARVDAT2.DAT"), std::string::npos)
      << result.out;
}

// The journal an editor killed in the middle of a rewrite in place leaves, written out as
// the editor writes it: zozizavi-init completes the rewrite first and says so in one line,
// and leaves the file alone after that.
TEST_F(Startup, InitCompletesARewriteThatWasCutShort) {
  writeWorkspace(1);
  writeFile("ZARVDAT1.DAT", "61,17");  // a rewrite cut short left this
  const std::string content = defaultRobotRecord();
  const std::string journal = writeJournalLeftBehind("ZARVDAT1.DAT", content);
  const CommandResult result = runInit();
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(result.out.starts_with(
      "zozizavi-init: ZARVDAT1.DAT: the save that was cut short has been completed\n"))
      << result.out;
  EXPECT_EQ(readFile("ZARVDAT1.DAT"), content);
  EXPECT_FALSE(fileExists(journal));
}

// A folder that refuses new files is named, with the reason, rather than the first file.
TEST_F(Startup, InitInAFolderItMayNotWriteNamesTheFolder) {
  std::filesystem::create_directory(folder() / "shared");
  std::filesystem::permissions(folder() / "shared", std::filesystem::perms::owner_read |
                                                        std::filesystem::perms::owner_exec |
                                                        std::filesystem::perms::others_read |
                                                        std::filesystem::perms::others_exec);
  // As root the folder's permissions would not hold: init runs as nobody then.
  const std::string asUser =
      ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  const CommandResult run = runShell("cd shared && " + asUser + ZOZIZAVI_INIT_BINARY);
  std::filesystem::permissions(folder() / "shared", std::filesystem::perms::owner_all);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "zozizavi-init: cannot write in the folder " +
                         (folder() / "shared").string() + ": Permission denied\n");
  EXPECT_TRUE(std::filesystem::is_empty(folder() / "shared"));
}

// Two runs at once: each file is made by exactly one of them and is whole.
TEST_F(Startup, TwoInitsAtOnceEachMakeSomeFilesAndNoneTwice) {
  constexpr int Rounds = 8;
  for (int round = 0; round < Rounds; ++round) {
    const std::string dir = "race" + std::to_string(round);
    std::filesystem::create_directory(folder() / dir);
    const std::string init = ZOZIZAVI_INIT_BINARY;
    const CommandResult both = runShell("'" + init + "' " + dir + " >" + dir + ".a & '" + init +
                                        "' " + dir + " >" + dir + ".b & wait");
    ASSERT_EQ(both.status, 0) << both.err;
    std::vector<std::string> made = madeNames(readFile(dir + ".a"));
    const std::vector<std::string> second = madeNames(readFile(dir + ".b"));
    made.insert(made.end(), second.begin(), second.end());
    std::sort(made.begin(), made.end());
    const std::vector<std::string> all = {"MOX.TXT",      "ZARVDAT1.DAT", "ZARVDAT2.DAT",
                                          "ZARVDAT3.DAT", "ZARVDAT4.DAT", "ZARVDAT5.DAT",
                                          "ZARVDAT6.DAT", "ZRVMAX.DAT"};
    EXPECT_EQ(made, all) << round;
    const auto contents = folderContents(folder() / dir);
    EXPECT_EQ(contents.size(), all.size()) << "a temporary was left in round " << round;
    for (int n = 1; n <= 6; ++n) {
      EXPECT_EQ(contents.at("ZARVDAT" + std::to_string(n) + ".DAT"), defaultRobotRecord());
    }
  }
}

// A write that fails half-way (here a file size limit) leaves nothing under the file's
// name and no temporary; the next run makes what is missing.
TEST_F(Startup, AFileThatCannotBeWrittenWholeIsNotLeftHalfMade) {
  const std::string init = ZOZIZAVI_INIT_BINARY;
  // 512 bytes: enough for the max file and each robot, too little for MOX.TXT.
  const CommandResult limited = runShell("trap '' XFSZ; ulimit -f 1; exec '" + init + "'");
  EXPECT_EQ(limited.status, 1);
  EXPECT_NE(limited.err.find("zozizavi-init: error 61 (disk full): MOX.TXT"), std::string::npos)
      << limited.err;
  auto contents = folderContents(folder());
  EXPECT_EQ(contents.size(), 7u) << "a half-made file or a temporary was left";
  EXPECT_EQ(contents.count("MOX.TXT"), 0u);

  const CommandResult again = runInit();
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(madeNames(again.out), std::vector<std::string>{"MOX.TXT"}) << again.out;
  EXPECT_EQ(readFile("MOX.TXT"), fileBytes(ZOZIZAVI_CODE_REFERENCE));
}

// --- zozizavi-print ---

TEST_F(Startup, PrintShowsARobotsGridCellsAndHardware) {
  std::vector<int> values(144, 0);
  values[0] = 1000;   // (1, 1): the view shows "100", its last digit under column 2
  values[9] = 99;     // (2, 1)
  values[1] = 120;    // (1, 2): a code that names nothing
  values[143] = -5;   // (16, 9)
  // explosives, chassis type, weapon type, heat sinks, armor
  values.insert(values.end(), {2, 1, 3, 3, 100});
  writeFile("Fighter.ZRV", recordText(values));

  const CommandResult printed = runPrint({"fighter.zrv"});
  EXPECT_EQ(printed.status, 0) << printed.err;
  EXPECT_EQ(printed.err, "");
  const std::string zeros = "    0   0   0   0   0   0   0   0   0   0   0   0   0   0   0";
  const std::string expected =
      "ROBOT FILE Fighter.ZRV\n"
      "    100 99  0   0   0   0   0   0   0   0   0   0   0   0   0   0\n\n"
      "    120 0   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n\n" +
      zeros + "   0\n\n" + zeros + "   0\n\n" + zeros + "   0\n\n" + zeros + "   0\n\n" + zeros +
      "   0\n\n" + zeros + "   0\n\n" + zeros + "  -5\n"
      "\n"
      "CELLS THAT ARE NOT 0: (COLUMN, ROW) CODE DESCRIPTION\n"
      "( 1, 1)   1000  UNKNOWN\n"
      "( 2, 1)     99  DESTRUCT\n"
      "( 1, 2)    120  UNKNOWN\n"
      "(16, 9)     -5  UNKNOWN\n"
      "\n"
      "HARDWARE\n"
      "Chassis type        1\n"
      "Weapon type         3\n"
      "Heat sinks          3\n"
      "Explosives          2\n"
      "Armor             100\n"
      "Weight: 3200\n"
      "Heat dissipation: 3\n"
      "heat generated: 3\n";
  EXPECT_EQ(printed.out, expected);
}

TEST_F(Startup, PrintShowsABareProgramRowByRowWithoutHardware) {
  std::string program = "61,53,7,0,0,0,0,0,0,0,0,0,0,0,0,269\r\n";
  for (int row = 2; row <= 9; ++row) program += "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n";
  writeFile("ATTACKER.MOX", program);
  const CommandResult printed = runPrint({"attacker.mox"});
  EXPECT_EQ(printed.status, 0) << printed.err;
  const std::string& out = printed.out;
  EXPECT_TRUE(out.starts_with("PROGRAM FILE ATTACKER.MOX\n"
                              "    61  53  7   0   0   0   0   0   0   0   0   0   0   0   0   269\n\n"
                              "    0   0"))
      << out;
  EXPECT_TRUE(out.ends_with("CELLS THAT ARE NOT 0: (COLUMN, ROW) CODE DESCRIPTION\n"
                            "( 1, 1)     61  IF: OBSTACLE 'F' (Y=D)\n"
                            "( 2, 1)     53  IF: ENEMY HERE (Y=D)\n"
                            "( 3, 1)      7  MOVE (D)\n"
                            "(16, 1)    269  GOTO  16, 9\n"))
      << out;
  EXPECT_EQ(lineCount(out), 1 + 17 + 1 + 1 + 4);
}

struct UnreadableCase {
  const char* name;
  const char* file;
  const char* error;
};

class UnreadableFileScenario : public Startup,
                               public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableFileScenario, PrintGivesTheEditorsErrorCodeAndStatus1) {
  writeFile("SHORT.ZRV", "1\r\n2\r\n3\r\n");
  writeFile("SHORT.MOX", "1,2,3\r\n");
  writeFile("BIG.MOX", "40000\r\n");
  std::filesystem::create_directory(folder() / "FOLDER.ZRV");
  const CommandResult printed = runPrint({GetParam().file});
  EXPECT_EQ(printed.status, 1);
  EXPECT_EQ(printed.out, "");
  EXPECT_EQ(printed.err, std::string("zozizavi-print: ") + GetParam().error + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableFileScenario,
    ::testing::Values(
        UnreadableCase{"Missing", "NOPE.ZRV", "error 53 (file not found): NOPE.ZRV"},
        UnreadableCase{"ShortRobot", "SHORT.ZRV", "error 62 (input past end of file): SHORT.ZRV"},
        UnreadableCase{"ShortProgram", "short.mox", "error 62 (input past end of file): SHORT.MOX"},
        UnreadableCase{"ValueTooLarge", "BIG.MOX", "error 6 (overflow): BIG.MOX"},
        UnreadableCase{"Folder", "FOLDER.ZRV", "error 75 (is a folder): FOLDER.ZRV"},
        UnreadableCase{"EmptyName", "", "the file name is empty ('')"}),
    [](const ::testing::TestParamInfo<UnreadableCase>& test) {
      return std::string(test.param.name);
    });

// --- help and version of every program ---

TEST_F(Startup, EveryProgramAnswersHelpAndVersion) {
  struct Program {
    std::string name;
    std::string binary;
    std::function<CommandResult(const std::vector<std::string>&)> run;
  };
  const std::vector<Program> programs = {
      {"zozizavi", ZOZIZAVI_BINARY, [&](const auto& args) { return runEditorCommand(args); }},
      {"zozizavi-init", ZOZIZAVI_INIT_BINARY, [&](const auto& args) { return runInit(args); }},
      {"zozizavi-print", ZOZIZAVI_PRINT_BINARY, [&](const auto& args) { return runPrint(args); }},
      {"zozizavi-check", ZOZIZAVI_CHECK_BINARY, [&](const auto& args) { return runCheck(args); }},
      {"zozizavi-history", ZOZIZAVI_HISTORY_BINARY, [&](const auto& args) { return runHistory(args); }},
      {"zozizavi-merge", ZOZIZAVI_MERGE_BINARY, [&](const auto& args) { return runMerge(args); }},
  };
  for (const Program& program : programs) {
    for (const char* help : {"--help", "-h"}) {
      const CommandResult result = program.run({help});
      EXPECT_EQ(result.status, 0) << program.name << " " << help;
      EXPECT_TRUE(result.out.starts_with("usage: " + program.name)) << result.out;
      EXPECT_NE(result.out.find("Exit status"), std::string::npos) << program.name;
      EXPECT_NE(result.out.find("man " + program.name), std::string::npos) << program.name;
      std::istringstream lines(result.out);
      for (std::string text; std::getline(lines, text);) {
        EXPECT_LE(text.size(), 79u) << program.name << ": " << text;
      }
      EXPECT_EQ(result.err, "");
    }
    const CommandResult version = program.run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, program.name + " " + ZOZIZAVI_VERSION + "\n");
    // --help and --version win over any other argument, as GNU tools answer them: the
    // first of the two is answered, nothing else is done.
    for (const auto& [args, answer] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"extra", "--help"}, "usage: " + program.name},
             {{"--bogus", "--diff", "--robots", "9", "-h", "a", "b"}, "usage: " + program.name},
             {{"--version", "--help"}, program.name + " " + ZOZIZAVI_VERSION + "\n"}}) {
      const CommandResult answered = program.run(args);
      EXPECT_EQ(answered.status, 0) << program.name << " " << testing::PrintToString(args);
      EXPECT_TRUE(answered.out.starts_with(answer)) << program.name << ": " << answered.out;
      EXPECT_EQ(answered.err, "") << program.name;
    }
    // A refused command line names what was wrong, then gives the usage line.
    for (const auto& [args, refusal] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"--bogus"}, "unknown option --bogus"},
             {{"-V"}, "unknown option -V"},
             {{"a", "b"}, "extra operand b"}}) {
      // The check takes any number of files, the merge three or four.
      if ((program.name == "zozizavi-check" || program.name == "zozizavi-merge") &&
          args.size() > 1) {
        continue;
      }
      const CommandResult bad = program.run(args);
      EXPECT_EQ(bad.status, 2) << program.name;
      EXPECT_EQ(bad.out, "");
      EXPECT_TRUE(bad.err.starts_with(program.name + ": " + refusal + "\n" + program.name +
                                      ": usage: " + program.name + " "))
          << bad.err;
    }
    // Help and version that cannot be written are a failure, said on standard error.
    for (const char* request : {"--help", "--version"}) {
      const CommandResult full = runShell("'" + program.binary + "' " + request + " >/dev/full");
      EXPECT_EQ(full.status, 1) << program.name;
      EXPECT_EQ(full.err, program.name + ": write error: No space left on device\n");
    }
  }
  EXPECT_TRUE(folderContents(folder()).empty()) << "help or version wrote a file";
}

// --- the lock ---

TEST_F(Startup, ASecondEditorOnTheFolderIsRefusedAndTheFirstGoesOn) {
  writeWorkspace(2);
  EditorProcess& first = startEditor();
  ASSERT_TRUE(first.waitForRow(ChoiceRow, "CHOICE?"));
  const auto before = folderContents(folder());

  // The same folder by another name: the lock is on the folder, not on its path.
  std::filesystem::create_directory_symlink(folder(), folder().parent_path() / "again");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"../again"}}) {
    EditorProcess& second = startSecondEditor(args);
    EXPECT_EQ(second.waitForExit(), 1);
    EXPECT_TRUE(screenUntouched(second));
    EXPECT_EQ(second.stderrText(),
              "zozizavi: " + std::filesystem::canonical(folder()).string() +
                  " is in use by zozizavi (process " + std::to_string(first.pid()) +
                  "); nothing was read or written\n");
  }
  EXPECT_EQ(folderContents(folder()), before);

  // The first session still works and quits normally; then the folder is free again.
  first.typeLine("12");
  ASSERT_TRUE(first.waitForText("FOR WHICH ROBOT?"));
  first.typeLine("1");
  ASSERT_TRUE(first.waitForRow(2, "    61  53  7   0   0   0   0   0   0   0   0   0   0   0   0   0"));
  first.typeChar(U' ');
  ASSERT_TRUE(first.waitForRow(ChoiceRow, "CHOICE?"));
  quit(first);
  EditorProcess& next = startSecondEditor();
  ASSERT_TRUE(next.waitForRow(ChoiceRow, "CHOICE?"));
  quit(next);
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// Every notice of a start is told: row 25 shows them one after another, each until the next
// command, then the one that stays; those a run never showed, as it ended first, are told on
// standard error at its end.
TEST_F(Startup, EveryStartUpNoticeIsToldNoneDropped) {
  const char* first = "ZARVDAT1.DAT: THE SAVE THAT WAS CUT SHORT HAS BEEN COMPLETED";
  const char* second = "ZARVDAT2.DAT: THE SAVE THAT WAS CUT SHORT HAS BEEN COMPLETED";
  const auto prepare = [this] {
    writeWorkspace(3);
    writeJournalLeftBehind("ZARVDAT1.DAT", defaultRobotRecord());
    writeJournalLeftBehind("ZARVDAT2.DAT", defaultRobotRecord());
    std::filesystem::permissions(folder() / "ZARVDAT3.DAT", std::filesystem::perms::owner_read);
  };
  prepare();
  {
    EditorProcess& editor = startEditor();
    ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
    EXPECT_TRUE(editor.waitForRow(25, first));
    for (const char* next : {second, "READ-ONLY: CHANGES TO ZARVDAT3.DAT CANNOT BE SAVED",
                             "READ-ONLY: CHANGES TO ZARVDAT3.DAT CANNOT BE SAVED"}) {
      editor.typeLine("10");
      ASSERT_TRUE(editor.waitForText("WHICH ROBOT?"));
      editor.typeLine("1");
      ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
      EXPECT_TRUE(editor.waitForText(next)) << editor.row(25);
    }
    quit(editor);
    EXPECT_EQ(editor.stderrText(), "");
  }
  std::filesystem::permissions(folder() / "ZARVDAT3.DAT", std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  prepare();
  EditorProcess& editor = startEditor();
  ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
  EXPECT_TRUE(editor.waitForRow(25, first));
  quit(editor);
  EXPECT_EQ(editor.stderrText(),
            "zozizavi: ZARVDAT2.DAT: the save that was cut short has been completed\n");
}

}  // namespace
}  // namespace e2e
