// Scenarios of checking robots before a battle: zozizavi-check on files and workspaces as a
// player has them, zozizavi-init --robots, and zozizavi-print in a pipe.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The default program as the editor exports it: nine rows of 16 codes.
std::string defaultBareProgram(const std::string& rowFour = "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0") {
  std::string text = "61,53,7,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n17,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n";
  text += "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n" + rowFour + "\r\n";
  for (int row = 5; row <= 9; ++row) text += "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n";
  return text;
}

struct CheckCase {
  const char* name;
  std::map<std::string, std::string> files;  // a name with a folder makes the folder
  std::vector<std::string> args;
  std::string out;
  std::string err;
  int status;
};

class Check : public E2eTest {
 protected:
  // The default robot with the items given (item number from 1, text), one item per line.
  static std::string robotWith(const std::map<int, std::string>& changes) {
    std::vector<std::string> items;
    const std::string record = defaultRobotRecord();
    for (std::size_t start = 0; start < record.size();) {
      const std::size_t end = record.find("\r\n", start);
      items.push_back(record.substr(start, end - start));
      start = end + 2;
    }
    for (const auto& [item, text] : changes) items[item - 1] = text;
    std::string changed;
    for (const std::string& item : items) changed += item + "\r\n";
    return changed;
  }
};

TEST_F(Check, EachFileGivesItsFindingsInFileOrderAndTheStatusSaysWhatWasFound) {
  const std::string clean = defaultRobotRecord();
  const std::vector<CheckCase> cases = {
      {"a clean robot", {{"CLEAN.ZRV", clean}}, {"CLEAN.ZRV"}, "", "", 0},
      {"the default program", {{"START.MOX", defaultBareProgram()}}, {"start.mox"}, "", "", 0},
      {"unknown codes and hardware out of range",
       {{"BAD.ZRV", robotWith({{10, "1000"}, {76, "41"}, {144, "-1"}, {146, "0"}, {149, "35"}})}},
       {"BAD.ZRV"},
       "BAD.ZRV: (2, 1): unknown code 1000\n"
       "BAD.ZRV: (9, 4): unknown code 41\n"
       "BAD.ZRV: (16, 9): unknown code -1\n"
       "BAD.ZRV: chassis type 0 is outside 1 to 5\n"
       "BAD.ZRV: armor 35 is not 10 to 200 in steps of 10\n",
       "", 1},
      // Row by row: (9, 4) is the 57th code; the values behind the program are never read.
      {"a bare program",
       {{"ROW.MOX", defaultBareProgram("0,0,0,0,0,0,0,0,41,0,0,0,0,0,0,0") + "7,7\r\n"}},
       {"ROW.MOX"},
       "ROW.MOX: (9, 4): unknown code 41\n"
       "ROW.MOX: value 145 \"7\" and what follows the program are never read\n",
       "", 1},
      {"a text file", {{"NOTES.TXT", "# my robots\r\nare fine\r\n"}}, {"NOTES.TXT"},
       "NOTES.TXT: value 1 \"#\" is not a number; read as 0\n"
       "NOTES.TXT: the file ends after 5 values of 149; the editor stops with error 62\n",
       "", 1},
      {"a fractional and a too-large value",
       {{"ODD.ZRV", robotWith({{5, "40000"}, {145, "2.5"}})}}, {"ODD.ZRV"},
       "ODD.ZRV: value 5 \"40000\" is beyond the 16-bit range; the editor stops at it with "
       "error 6\n"
       "ODD.ZRV: value 145 \"2.5\" is not a whole number; read as 2\n",
       "", 1},
      {"an empty name beside a good one", {{"CLEAN.ZRV", clean}}, {"", "CLEAN.ZRV"}, "",
       "zozizavi-check: the file name is empty ('')\n", 2},
      {"a missing file beside a good one", {{"CLEAN.ZRV", clean}}, {"NOPE.ZRV", "CLEAN.ZRV"}, "",
       "zozizavi-check: error 53 (file not found): NOPE.ZRV\n", 2},
      // Robot 3 lies beyond the count: not read, as the editor does not read it.
      {"a workspace folder",
       {{"ws/ZRVMAX.DAT", "2\r\n"}, {"ws/ZARVDAT1.DAT", clean},
        {"ws/zarvdat2.dat", robotWith({{1, "41"}})}, {"ws/ZARVDAT3.DAT", "nonsense"}},
       {"ws"}, "ws/zarvdat2.dat: (1, 1): unknown code 41\n", "", 1},
      {"a workspace whose robot file is missing",
       {{"ws/ZRVMAX.DAT", "2\r\n"}, {"ws/ZARVDAT1.DAT", clean}}, {"ws/"}, "",
       "zozizavi-check: error 53 (file not found): ws/ZARVDAT2.DAT\n", 2},
      {"a robot count outside 1 to 6", {{"ZRVMAX.DAT", "7\r\n"}, {"ZARVDAT1.DAT", "x"}}, {},
       "ZRVMAX.DAT: robot count 7 is outside 1 to 6\n", "", 1},
      {"no argument", {{"ZRVMAX.DAT", "1\r\n"}, {"ZARVDAT1.DAT", robotWith({{149, "100.4"}})}},
       {}, "ZARVDAT1.DAT: value 149 \"100.4\" is not a whole number; read as 100\n", "", 1},
      {"a huge sparse file", {{"BIG.ZRV", std::string(3 * 4096, '\0')}}, {"BIG.ZRV"},
       "BIG.ZRV: value 1 is longer than 4096 bytes; the editor stops with error 23\n", "", 1},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : fs::directory_iterator(folder())) fs::remove_all(entry.path());
    for (const auto& [name, bytes] : c.files) {
      fs::create_directories((folder() / name).parent_path());
      writeFile(name, bytes);
    }
    const CommandResult result = runCheck(c.args);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
    for (const auto& [name, bytes] : c.files) EXPECT_EQ(readFile(name), bytes) << name;
  }
}

// A save cut short by a kill is completed before the workspace is checked, as the editor's
// start would, and said on standard error: the check sees the robot the editor will read.
TEST_F(Check, AWorkspaceRewriteCutShortIsCompletedBeforeTheCheck) {
  writeWorkspace(1);
  writeFile("ZARVDAT1.DAT", "61,17");
  const std::string journal = writeJournalLeftBehind("ZARVDAT1.DAT", defaultRobotRecord());
  const CommandResult result = runCheck({});
  EXPECT_EQ(result.err,
            "zozizavi-check: ZARVDAT1.DAT: the save that was cut short has been completed\n");
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(readFile("ZARVDAT1.DAT"), defaultRobotRecord());
  EXPECT_FALSE(fileExists(journal));
}

// A file argument is treated as a folder argument is: its save cut short is completed first
// and said, under the name as the argument gives its folder; no other file's journal is.
TEST_F(Check, AFileArgumentsRewriteCutShortIsCompletedBeforeTheCheck) {
  struct Case {
    const char* argument;
    const char* shown;
  };
  const Case cases[] = {
      {"ZARVDAT1.DAT", "ZARVDAT1.DAT"},
      {"zarvdat1.dat", "ZARVDAT1.DAT"},
      {"ws/ZARVDAT1.DAT", "ws/ZARVDAT1.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    const std::string at = std::string(c.shown).starts_with("ws/") ? "ws/" : "";
    fs::remove_all(folder() / "ws");
    fs::create_directory(folder() / "ws");
    writeFile(at + "ZARVDAT1.DAT", "61,17");
    writeFile(at + "ZARVDAT2.DAT", "61,17");
    const std::string journal = writeJournalLeftBehind(at + "ZARVDAT1.DAT", defaultRobotRecord());
    const std::string other = writeJournalLeftBehind(at + "ZARVDAT2.DAT", defaultRobotRecord());
    const CommandResult result = runCheck({c.argument});
    EXPECT_EQ(result.err, std::string("zozizavi-check: ") + c.shown +
                              ": the save that was cut short has been completed\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(readFile(at + "ZARVDAT1.DAT"), defaultRobotRecord());
    EXPECT_FALSE(fileExists(at + journal));
    EXPECT_EQ(readFile(at + "ZARVDAT2.DAT"), "61,17") << "another file's journal waits";
    fs::remove(folder() / at / other);
    fs::remove(folder() / "ZARVDAT1.DAT");
    fs::remove(folder() / "ZARVDAT2.DAT");
  }
}

// A new workspace of N robots holds exactly N robot files the editor starts on; the check
// finds nothing in it.
TEST_F(Check, InitRobotsMakesAWorkspaceOfThatManyRobotsAndRefusesEveryOtherCount) {
  for (const int robots : {1, 3, 6}) {
    SCOPED_TRACE(robots);
    const std::string dir = "ws" + std::to_string(robots);
    fs::create_directory(folder() / dir);
    const CommandResult made = runInit({"--robots", std::to_string(robots), dir});
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(readFile(dir + "/ZRVMAX.DAT"), std::to_string(robots) + "\r\n");
    for (int n = 1; n <= 6; ++n) {
      const std::string name = dir + "/ZARVDAT" + std::to_string(n) + ".DAT";
      EXPECT_EQ(fileExists(name), n <= robots) << name;
      if (n <= robots) {
        EXPECT_EQ(readFile(name), defaultRobotRecord()) << name;
      }
    }
    const CommandResult checked = runCheck({dir});
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
    EXPECT_EQ(checked.out, "");
  }

  for (const char* refused : {"0", "7", "x", "2.5", "", "-1", "03"}) {
    SCOPED_TRACE(refused);
    const CommandResult result = runInit({"--robots", refused});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "zozizavi-init: --robots takes a number from 1 to 6, not \"" +
                              std::string(refused) + "\"\n");
  }
  EXPECT_EQ(runInit({"--robots"}).status, 2);
  EXPECT_FALSE(fileExists("ZRVMAX.DAT")) << "a refused count made a workspace";

  // Beside a max file of another count nothing is made, and the max file stays as it was.
  fs::remove(folder() / "ws6/ZARVDAT6.DAT");
  const CommandResult other = runInit({"--robots=3", "ws6"});
  EXPECT_EQ(other.status, 1);
  EXPECT_EQ(other.out, "");
  EXPECT_EQ(other.err,
            "zozizavi-init: ZRVMAX.DAT holds 6 robots, not 3; it is left as it is. Nothing was "
            "made\n");
  EXPECT_EQ(readFile("ws6/ZRVMAX.DAT"), "6\r\n");
  EXPECT_FALSE(fileExists("ws6/ZARVDAT6.DAT"));
  // The same count adds what is missing.
  EXPECT_EQ(runInit({"--robots", "6", "ws6"}).status, 0);
  EXPECT_TRUE(fileExists("ws6/ZARVDAT6.DAT"));
}

// In a pipe, standard input prints as the file itself does.
TEST_F(Check, PrintReadsStandardInputAsARobotOrWithMoxAsABareProgram) {
  writeFile("R.ZRV", robotWith({{76, "41"}}));
  writeFile("P.MOX", defaultBareProgram());
  const std::string print = ZOZIZAVI_PRINT_BINARY;
  const struct {
    const char* file;
    const char* pipe;
    const char* header;
  } sources[] = {{"R.ZRV", "cat R.ZRV | '%s' -", "ROBOT FILE "},
                 {"P.MOX", "cat P.MOX | '%s' --mox -", "PROGRAM FILE "}};
  for (const auto& source : sources) {
    SCOPED_TRACE(source.file);
    const CommandResult fromFile = runPrint({source.file});
    ASSERT_EQ(fromFile.status, 0);
    std::string command = source.pipe;
    command.replace(command.find("%s"), 2, print);
    const CommandResult fromPipe = runShell(command);
    EXPECT_EQ(fromPipe.status, 0) << fromPipe.err;
    EXPECT_EQ(fromPipe.out, std::string(source.header) + "-" +
                                fromFile.out.substr(fromFile.out.find('\n')));
  }
  const CommandResult empty = runShell("'" + print + "' - </dev/null");
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.err, "zozizavi-print: error 62 (input past end of file): standard input\n");
  EXPECT_EQ(runPrint({"-", "R.ZRV"}).status, 2);
}

// The check reads a pipe as print does, and standard input that is closed, open for
// writing only or a folder is said as such, by both; a cause is never empty.
TEST_F(Check, CheckReadsStandardInputAndBothSayWhatStandardInputIs) {
  writeFile("R.ZRV", robotWith({{76, "41"}}));
  writeFile("P.MOX", defaultBareProgram());
  writeFile("-", robotWith({{77, "41"}}));
  const std::string check = "'" + std::string(ZOZIZAVI_CHECK_BINARY) + "'";
  const std::string print = "'" + std::string(ZOZIZAVI_PRINT_BINARY) + "'";
  const std::string usage = "zozizavi-check: usage: zozizavi-check [FILE|FOLDER|-]... [--mox]";
  const struct {
    std::string command;
    int status;
    std::string out;
    std::string err;  // standard error begins so
  } cases[] = {
      {"cat R.ZRV | " + check + " -", 1, "standard input: (9, 4): unknown code 41\n", ""},
      {"cat P.MOX | " + check + " --mox -", 0, "", ""},
      {"cat P.MOX | " + check + " R.ZRV - --mox", 1, "R.ZRV: (9, 4): unknown code 41\n", ""},
      {check + " -- - < P.MOX", 1, "./-: (9, 5): unknown code 41\n", ""},
      {check + " - - < R.ZRV", 2, "",
       "zozizavi-check: standard input can be read only once\n" + usage},
      {check + " --mox R.ZRV", 2, "", "zozizavi-check: --mox is for -, standard input\n" + usage},
      {check + " - <&-", 2, "", "zozizavi-check: error 75 (is closed): standard input\n"},
      {print + " - <&-", 1, "", "zozizavi-print: error 75 (is closed): standard input\n"},
      {print + " - 0>>R.ZRV", 1, "",
       "zozizavi-print: error 75 (is not open for reading): standard input\n"},
      {check + " - < .", 2, "", "zozizavi-check: error 75 (is a folder): standard input\n"},
      {print + " /dev/null", 1, "",
       "zozizavi-print: error 75 (path/file access error): /dev/null\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const CommandResult result = runShell(c.command);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_EQ(result.out, c.out);
    EXPECT_TRUE(result.err.starts_with(c.err)) << result.err;
  }
}

}  // namespace
}  // namespace e2e
