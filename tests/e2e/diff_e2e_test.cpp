// Two robots side by side: zozizavi-print --diff on the files a player compares,
// zozizavi-history --diff on the versions the editor kept, and git showing robot files as
// zozizavi-print lists them once the README's two lines are typed.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "harness.h"
#include "support/program_bytes.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;


// The default program as the editor exports it, with one row given otherwise.
std::string bareProgramWith(int row, const std::string& codes) {
  std::string text;
  for (int y = 1; y <= 9; ++y) {
    if (y == row) {
      text += codes;
    } else if (y == 1) {
      text += "61,53,7,0,0,0,0,0,0,0,0,0,0,0,0,0";
    } else if (y == 2) {
      text += "17,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0";
    } else {
      text += "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0";
    }
    text += "\r\n";
  }
  return text;
}

const std::string PrintUsage =
    "zozizavi-print: usage: zozizavi-print FILE | [--mox] - | --diff [--mox] OLD NEW"
    " | --textconv FILE | --help | --version\n";

struct DiffCase {
  const char* name;
  std::vector<std::string> args;
  const char* input;  // a file of the folder as standard input, or none
  std::string out;
  std::string err;
  int status;
};

class Diff : public E2eTest {
 protected:
  void writeFiles(const std::map<std::string, std::string>& files) const {
    for (const auto& [name, bytes] : files) {
      fs::create_directories((folder() / name).parent_path());
      writeFile(name, bytes);
    }
  }

  // The program with args, standard input from the folder's file input when given.
  CommandResult run(const std::string& binary, const std::vector<std::string>& args,
                    const char* input) {
    std::string line = "'" + binary + "'";
    for (const std::string& arg : args) line += " '" + arg + "'";
    if (input != nullptr) line += std::string(" < ") + input;
    return runShell(line);
  }
};

TEST_F(Diff, PrintDiffGivesEachDifferenceInListingOrderAndTheStatusOfDiff) {
  writeFiles({
      {"BASE.ZRV", robotWith({})},
      // The same numbers in other bytes: line feeds alone.
      {"same.zrv", robotWith({}, "\n")},
      {"CELL.ZRV", robotWith({{10, 3}})},
      // (3, 2) jumps to (1, 1), then to (16, 9); (1, 3) comes after it row by row,
      // although the record holds it first.
      {"GOTO1.ZRV", robotWith({{20, 111}})},
      {"GOTO2.ZRV", robotWith({{20, 269}, {3, 120}})},
      // Weapon type 3 to 4 and armor 100 to 90: the weight and the heat generated change,
      // the heat dissipation does not.
      {"HARD.ZRV", robotWith({{147, 4}, {149, 90}})},
      {"START.MOX", bareProgramWith(1, "61,53,7,0,0,0,0,0,0,0,0,0,0,0,0,0")},
      {"ROW.MOX", bareProgramWith(4, "0,0,0,0,0,0,0,0,41,0,0,0,0,0,0,0")},
      {"SHORT.ZRV", "1\r\n2\r\n3\r\n"},
  });
  const std::string cellLine = "( 2, 1)     53  IF: ENEMY HERE (Y=D)  ->  3  ATTACK (D)\n";
  const std::vector<DiffCase> cases = {
      {"the same robot in other bytes", {"--diff", "BASE.ZRV", "same.zrv"}, nullptr, "", "", 0},
      {"one cell, names in any letter case", {"--diff", "base.zrv", "cell.zrv"}, nullptr,
       cellLine, "", 1},
      {"the other way round", {"CELL.ZRV", "BASE.ZRV", "--diff"}, nullptr,
       "( 2, 1)      3  ATTACK (D)  ->  53  IF: ENEMY HERE (Y=D)\n", "", 1},
      {"a GOTO target", {"--diff", "GOTO1.ZRV", "GOTO2.ZRV"}, nullptr,
       "( 3, 2)    111  GOTO  1, 1  ->  269  GOTO  16, 9\n"
       "( 1, 3)      0  BLANK  ->  120  UNKNOWN\n",
       "", 1},
      {"hardware only", {"--diff", "BASE.ZRV", "HARD.ZRV"}, nullptr,
       "Weapon type         3  ->  4\n"
       "Armor             100  ->  90\n"
       "Weight: 3200  ->  3300\n"
       "heat generated: 3  ->  4\n",
       "", 1},
      {"a .MOX against a .ZRV: the programs alone", {"--diff", "START.MOX", "HARD.ZRV"}, nullptr,
       "", "", 0},
      {"a .ZRV against a .MOX with a cell of its own", {"--diff", "HARD.ZRV", "row.mox"}, nullptr,
       "( 9, 4)      0  BLANK  ->  41  UNKNOWN\n", "", 1},
      {"a short file", {"--diff", "SHORT.ZRV", "BASE.ZRV"}, nullptr, "",
       "zozizavi-print: error 62 (input past end of file): SHORT.ZRV\n", 2},
      {"a missing file on each side", {"--diff", "NOPE.ZRV", "GONE.MOX"}, nullptr, "",
       "zozizavi-print: error 53 (file not found): NOPE.ZRV\n"
       "zozizavi-print: error 53 (file not found): GONE.MOX\n",
       2},
      {"a name that would move the terminal's cursor", {"--diff", "BASE.ZRV", "A\x1B[2J\".ZRV"},
       nullptr, "", "zozizavi-print: error 53 (file not found): A\\x1B[2J\".ZRV\n", 2},
      {"standard input as the old robot", {"--diff", "-", "CELL.ZRV"}, "BASE.ZRV", cellLine, "",
       1},
      {"standard input as the new program", {"--diff", "--mox", "ROW.MOX", "-"}, "START.MOX",
       "( 9, 4)     41  UNKNOWN  ->  0  BLANK\n", "", 1},
      {"standard input that ends too soon", {"--diff", "BASE.ZRV", "-"}, "SHORT.ZRV", "",
       "zozizavi-print: error 62 (input past end of file): standard input\n", 2},
      {"one file", {"--diff", "BASE.ZRV"}, nullptr, "",
       "zozizavi-print: --diff takes two files, OLD and NEW\n" + PrintUsage, 2},
      {"standard input twice", {"--diff", "-", "-"}, "BASE.ZRV", "",
       "zozizavi-print: standard input can be only one of the two files\n" + PrintUsage, 2},
      {"an unknown option", {"--diff", "-x", "BASE.ZRV"}, nullptr, "",
       "zozizavi-print: unknown option -x\n" + PrintUsage, 2},
  };
  for (const DiffCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandResult result = run(ZOZIZAVI_PRINT_BINARY, c.args, c.input);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
  }
  const CommandResult full = runShell(std::string("'") + ZOZIZAVI_PRINT_BINARY +
                                      "' --diff BASE.ZRV CELL.ZRV >/dev/full");
  EXPECT_EQ(full.status, 2);
  EXPECT_EQ(full.err, "zozizavi-print: write error: No space left on device\n");
}

// A textconv gets a copy of the file in a folder of git's, and a name may hold any byte:
// the header names the file alone, escaped, and the rest of the listing never changes.
TEST_F(Diff, TheListingNamesTheFileWithoutItsFolderAndEscaped) {
  const std::string oddName = "ODD\x1B]0;title\x07.ZRV";
  writeFiles({{"BOT.ZRV", robotWith({})}, {"copy/of/BOT.ZRV", robotWith({})},
              {oddName, robotWith({})}});
  const CommandResult here = runPrint({"BOT.ZRV"});
  ASSERT_EQ(here.status, 0) << here.err;
  ASSERT_TRUE(here.out.starts_with("ROBOT FILE BOT.ZRV\n")) << here.out;
  const std::string body = here.out.substr(here.out.find('\n'));
  const struct {
    std::string file;
    std::string header;
  } cases[] = {{"copy/of/BOT.ZRV", "ROBOT FILE BOT.ZRV"},
               {(folder() / "copy/of/BOT.ZRV").string(), "ROBOT FILE BOT.ZRV"},
               {oddName, "ROBOT FILE ODD\\x1B]0;title\\x07.ZRV"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const CommandResult printed = runPrint({c.file});
    EXPECT_EQ(printed.status, 0) << printed.err;
    EXPECT_EQ(printed.out, c.header + body);
  }
}

// A version as the editor keeps it, in the hidden folder, kept at the time given.
void keepVersion(const fs::path& folder, const std::string& base, const std::string& extension,
                 const std::string& time, const std::string& bytes) {
  fs::create_directories(folder / ".zozizavi-history");
  std::ofstream(folder / ".zozizavi-history" / (base + ".20261221-" + time + extension),
                std::ios::binary)
      << bytes;
}

TEST_F(Diff, HistoryDiffComparesAVersionWithTheFileNowInTheSameLines) {
  writeFiles({{"ZARVDAT1.DAT", robotWith({{10, 3}})},
              {"GRID.MOX", bareProgramWith(4, "0,0,0,0,0,0,0,0,41,0,0,0,0,0,0,0")},
              {"BROKEN.ZRV", robotWith({})}});
  keepVersion(folder(), "ZARVDAT1", ".DAT", "080000-000000", robotWith({{10, 3}}));
  keepVersion(folder(), "ZARVDAT1", ".DAT", "090000-000000", robotWith({}));
  keepVersion(folder(), "GRID", ".MOX", "090000-000000", bareProgramWith(4, "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"));
  keepVersion(folder(), "GONE", ".ZRV", "090000-000000", robotWith({}));
  keepVersion(folder(), "BROKEN", ".ZRV", "090000-000000", "61,17\r\n");
  struct HistoryCase {
    const char* name;
    std::vector<std::string> args;
    std::string out;
    std::string errStart;  // standard error begins so; a listing of the versions may follow
    int status;
  };
  const std::vector<HistoryCase> cases = {
      {"the newest version", {"--diff", "zarvdat1.dat"},
       "( 2, 1)     53  IF: ENEMY HERE (Y=D)  ->  3  ATTACK (D)\n", "", 1},
      {"a version of the same robot", {"--diff", "ZARVDAT1.DAT", "2"}, "", "", 0},
      {"a bare program", {"--diff", "GRID.MOX"}, "( 9, 4)      0  BLANK  ->  41  UNKNOWN\n", "", 1},
      {"no such version", {"--diff", "ZARVDAT1.DAT", "3"}, "",
       "zozizavi-history: ZARVDAT1.DAT has 2 earlier versions, no version 3\n", 2},
      {"a file that is gone", {"--diff", "GONE.ZRV"}, "",
       "zozizavi-history: error 53 (file not found): GONE.ZRV\n", 2},
      {"a version that ends too soon", {"--diff", "BROKEN.ZRV"}, "",
       "zozizavi-history: error 62 (input past end of file): version 1 of BROKEN.ZRV\n", 2},
      {"no name", {"--diff"}, "", "zozizavi-history: --diff takes a file name\n", 2},
  };
  for (const HistoryCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandResult result = runHistory(c.args);
    EXPECT_EQ(result.out, c.out);
    EXPECT_TRUE(result.err.starts_with(c.errStart)) << result.err;
    if (c.errStart.empty()) {
      EXPECT_EQ(result.err, "");
    }
    EXPECT_EQ(result.status, c.status);
  }
}

// The README's lines for git, as a reader would copy them: those that write .gitattributes
// and .gitignore, and the git config lines of the textconv and the merge driver.
std::vector<std::string> readmeGitLines() {
  std::ifstream readme(ZOZIZAVI_README);
  std::vector<std::string> lines;
  for (std::string line; std::getline(readme, line);) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos || start < 4) continue;
    const std::string command = line.substr(start);
    if ((command.starts_with("printf ") &&
         (command.ends_with(">> .gitattributes") || command.ends_with(">> .gitignore"))) ||
        command.starts_with("git config diff.zozizavi.") ||
        command.starts_with("git config merge.zozizavi.")) {
      lines.push_back(command);
    }
  }
  return lines;
}

// A repository set up with the README's lines in a shell whose PATH finds the programs;
// every later git command runs in a shell whose PATH does not, as a user's next shell.
class GitRepository : public Diff {
 protected:
  // Only this repository's settings count.
  std::string shell() const {
    return "export HOME='" + folder().string() + "' GIT_CONFIG_NOSYSTEM=1 && ";
  }
  std::string git() const {
    return shell() + "git -c user.name=Player -c user.email=player@example.org ";
  }
  // git init, the README's lines, then the files committed as "first".
  void setUpRepository(const std::map<std::string, std::string>& files) {
    if (runShell("command -v git").status != 0) GTEST_SKIP() << "git is not installed";
    const std::vector<std::string> setup = readmeGitLines();
    ASSERT_EQ(setup.size(), 5u) << "the README's five lines for git";
    std::string commands = shell() + "export PATH='" +
                           fs::path(ZOZIZAVI_PRINT_BINARY).parent_path().string() +
                           "':\"$PATH\" && git init -q .";
    for (const std::string& line : setup) commands += " && " + line;
    const CommandResult init = runShell(commands);
    ASSERT_EQ(init.status, 0) << init.err;
    writeFiles(files);
    commit("first");
  }
  void commit(const std::string& message) {
    const CommandResult done = runShell(git() + "add -A && " + git() + "commit -q -m " + message);
    ASSERT_EQ(done.status, 0) << done.err;
  }
};

std::vector<std::string> changedLines(const std::string& diff) {
  std::vector<std::string> lines;
  std::istringstream text(diff);
  for (std::string line; std::getline(text, line);) {
    if ((line.starts_with("-") || line.starts_with("+")) && !line.starts_with("---") &&
        !line.starts_with("+++")) {
      lines.push_back(line);
    }
  }
  return lines;
}

TEST_F(GitRepository, GitShowsTheChangedCellsDescriptionsWithTheReadmesLines) {
  setUpRepository({{"ZRVMAX.DAT", "1\r\n"}, {"ZARVDAT1.DAT", robotWith({})},
                   {"START.MOX", bareProgramWith(1, "61,53,7,0,0,0,0,0,0,0,0,0,0,0,0,0")}});
  writeFiles({{"ZRVMAX.DAT", "2\r\n"}, {"ZARVDAT1.DAT", robotWith({{10, 3}, {149, 110}})},
              {"START.MOX", bareProgramWith(1, "61,53,111,0,0,0,0,0,0,0,0,0,0,0,0,0")}});
  commit("second");
  const std::string environment = shell();

  const CommandResult diff = runShell(environment + "git diff HEAD~1 HEAD");
  ASSERT_EQ(diff.status, 0) << diff.err;
  EXPECT_EQ(diff.err, "");
  // Both listings name the file alike although git hands each over from a temporary
  // folder of its own: only the cells, the hardware and the max file's number differ.
  EXPECT_EQ(changedLines(diff.out),
            (std::vector<std::string>{
                "-    61  53  7   0   0   0   0   0   0   0   0   0   0   0   0   0",
                "+    61  53  111 0   0   0   0   0   0   0   0   0   0   0   0   0",
                "-( 3, 1)      7  MOVE (D)",
                "+( 3, 1)    111  GOTO  1, 1",
                "-    61  53  7   0   0   0   0   0   0   0   0   0   0   0   0   0",
                "+    61  3   7   0   0   0   0   0   0   0   0   0   0   0   0   0",
                "-( 2, 1)     53  IF: ENEMY HERE (Y=D)",
                "+( 2, 1)      3  ATTACK (D)",
                "-Armor             100",
                "-Weight: 3200",
                "+Armor             110",
                "+Weight: 3300",
                "-1\r",
                "+2\r",
            }))
      << diff.out;
  // The whole history reads too, the first commit's files shown as they were added.
  const CommandResult log = runShell(environment + "git log -p");
  EXPECT_EQ(log.status, 0) << log.err;
  EXPECT_NE(log.out.find("+( 2, 1)     53  IF: ENEMY HERE (Y=D)\n"), std::string::npos) << log.out;
}

// The driver as git runs it: the merged robot in ours' place and 0; a conflict said and 1;
// a side that is no robot leaves ours byte for byte and says why; the name in the
// repository tells a bare program.
TEST_F(Diff, MergeWritesOursOrLeavesItAsItWasAndSaysWhy) {
  const std::string base = robotWith({});
  const std::string ourBare = bareProgramWith(1, "61,53,111,0,0,0,0,0,0,0,0,0,0,0,0,0");
  const std::string conflicted = "<<<<<<< HEAD\n" + base + "=======\n" + base + ">>>>>>> b\n";
  const struct {
    const char* name;
    std::map<std::string, std::string> files;  // BASE, OURS and THEIRS of git's temporaries
    std::vector<std::string> args;
    int status;
    std::string ours;  // what OURS holds afterwards
    std::string err;
  } cases[] = {
      {"merged", {{"B", base}, {"O", robotWith({{13, 3}}, "\n")}, {"T", robotWith({{149, 110}})}},
       {"B", "O", "T", "bots/ZARVDAT1.DAT"}, 0, robotWith({{13, 3}, {149, 110}}), ""},
      {"a conflict", {{"B", base}, {"O", robotWith({{13, 3}})}, {"T", robotWith({{13, 7}})}},
       {"B", "O", "T", "ZARVDAT1.DAT"}, 1, robotWith({{13, 3}}),
       "zozizavi-merge: ZARVDAT1.DAT: (2, 4): ours 3 ATTACK (D), theirs 7 MOVE (D), base 0 BLANK\n"
       "zozizavi-merge: ZARVDAT1.DAT: 1 conflict, ours kept in it: decide in the editor, then git "
       "add the file\n"},
      {"ours holds conflict markers", {{"B", base}, {"O", conflicted}, {"T", base}},
       {"B", "O", "T", "BOT.ZRV"}, 1, conflicted,
       "zozizavi-merge: BOT.ZRV: ours is no robot: value 1 \"<<<<<<<\" is not a number\n"
       "zozizavi-merge: BOT.ZRV: nothing merged; ours is left as it was\n"},
      {"no base file (git's empty one where both sides added the file)",
       {{"B", ""}, {"O", robotWith({{13, 3}})}, {"T", base}}, {"B", "O", "T"}, 1,
       robotWith({{13, 3}}),
       "zozizavi-merge: O: base is no robot: it ends after 0 values of 149, error 62 (input past "
       "end of file)\nzozizavi-merge: O: nothing merged; ours is left as it was\n"},
      {"a bare program by its name in the repository",
       {{"B", bareProgramWith(1, "61,53,7,0,0,0,0,0,0,0,0,0,0,0,0,0")}, {"O", ourBare},
        {"T", bareProgramWith(1, "61,53,7,0,0,0,0,0,0,0,0,0,0,0,0,0")}},
       {"B", "O", "T", "START.MOX"}, 0, ourBare, ""},
      {"too few files", {{"B", base}, {"O", base}}, {"B", "O"}, 2, base,
       "zozizavi-merge: BASE, OURS and THEIRS are needed\nzozizavi-merge: usage: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFiles(c.files);
    const CommandResult result = runMerge(c.args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(result.err.starts_with(c.err)) << result.err;
    EXPECT_EQ(readFile("O"), c.ours);
  }
}

// A merge that cannot be written over OURS (its folder is not the user's to write) ends with
// 2 and the reason, and leaves OURS as it was: git must not take it as merged.
TEST_F(Diff, MergeThatCannotBeWrittenEndsWithTwoAndOursAsItWas) {
  const std::string base = robotWith({});
  writeFiles({{"B", base}, {"T", robotWith({{149, 110}})}});
  fs::create_directory(folder() / "sides");
  writeFiles({{"sides/O", robotWith({{13, 3}})}});
  fs::permissions(folder() / "sides", fs::perms(0555));
  const std::string asUser = geteuid() == 0 ? std::string(Setpriv) + " --reuid=" +
                                                  std::to_string(OtherUser) + " --regid=" +
                                                  std::to_string(OtherUser) + " --clear-groups "
                                            : "";
  const CommandResult result = runShell(asUser + "'" + ZOZIZAVI_MERGE_BINARY +
                                        "' B sides/O T ZARVDAT1.DAT");
  fs::permissions(folder() / "sides", fs::perms(0755));
  EXPECT_EQ(result.status, 2);
  EXPECT_TRUE(result.err.starts_with(
      "zozizavi-merge: ZARVDAT1.DAT: the merge cannot be written: error 70 (permission denied)"))
      << result.err;
  EXPECT_EQ(readFile("sides/O"), robotWith({{13, 3}}));
}

// A robot file no reader can read (a short record, an item of zero bytes without end) shows
// as a line saying why and its first bytes, and the log goes on to the commits before it.
TEST_F(GitRepository, GitLogShowsTheCommitsAfterABrokenRobotFile) {
  setUpRepository({{"ZARVDAT1.DAT", robotWith({})}});
  writeFiles({{"SHORT.ZRV", "61\r\n17\r\n"}});
  commit("short");
  writeFiles({{"ZEROS.ZRV", std::string(100000, '\0')}});
  commit("zeros");
  writeFiles({{"ZARVDAT1.DAT", robotWith({{10, 3}})}});
  commit("last");
  const CommandResult log = runShell(git() + "log -p");
  ASSERT_EQ(log.status, 0) << log.err;
  EXPECT_EQ(log.err, "");
  for (const char* shown :
       {"    last\n", "+( 2, 1)      3  ATTACK (D)\n",
        "+ROBOT FILE ZEROS.ZRV CANNOT BE READ: error 23 (line buffer overflow)\n",
        "+... and 95904 bytes more\n", "    zeros\n",
        "+ROBOT FILE SHORT.ZRV CANNOT BE READ: error 62 (input past end of file)\n+61\n+17\n",
        "    short\n", "    first\n", "+( 2, 1)     53  IF: ENEMY HERE (Y=D)\n"}) {
    EXPECT_NE(log.out.find(shown), std::string::npos) << shown;
  }
  // The bytes shown are bounded: the first 4096, each zero byte as its escape.
  std::string escapes;
  for (int i = 0; i < 4096; ++i) escapes += "\\x00";
  EXPECT_NE(log.out.find("\n+" + escapes + "\n+... and"), std::string::npos);
}

// Two branches that change neighbouring cells of one robot (neighbouring lines of its file)
// merge without a conflict; one that changes the same cell otherwise stops the merge with
// both codes named, and leaves a robot the editor can read, ours in the conflicting cell.
TEST_F(GitRepository, GitMergesNeighbouringCellsAndStopsWithBothSidesNamed) {
  constexpr int Cell24 = 13;
  constexpr int Cell25 = 14;
  setUpRepository({{"ZRVMAX.DAT", "1\r\n"}, {"ZARVDAT1.DAT", robotWith({})}});
  // The editor's earlier versions are no file of the repository.
  writeFiles({{".zozizavi-history/ZARVDAT1.20261221-080000-000000.DAT", robotWith({})}});
  const CommandResult status = runShell(shell() + "git status --porcelain");
  EXPECT_EQ(status.out, "") << "the history is ignored";

  ASSERT_EQ(runShell(git() + "branch other && " + git() + "branch third").status, 0);
  writeFiles({{"ZARVDAT1.DAT", robotWith({{Cell24, 3}})}});
  commit("ours");
  ASSERT_EQ(runShell(git() + "checkout -q other").status, 0);
  writeFiles({{"ZARVDAT1.DAT", robotWith({{Cell25, 61}}, "\n")}});
  commit("theirs");
  ASSERT_EQ(runShell(git() + "checkout -q -").status, 0);
  const CommandResult clean = runShell(git() + "merge -q --no-edit other");
  EXPECT_EQ(clean.status, 0) << clean.out << clean.err;
  EXPECT_EQ(readFile("ZARVDAT1.DAT"), robotWith({{Cell24, 3}, {Cell25, 61}}));
  EXPECT_EQ(runShell(shell() + "git status --porcelain").out, "");

  ASSERT_EQ(runShell(git() + "checkout -q third").status, 0);
  writeFiles({{"ZARVDAT1.DAT", robotWith({{Cell24, 7}, {149, 110}})}});
  commit("third");
  ASSERT_EQ(runShell(git() + "checkout -q -").status, 0);
  const CommandResult conflicted = runShell(git() + "merge --no-edit third");
  EXPECT_NE(conflicted.status, 0);
  EXPECT_NE(conflicted.err.find("zozizavi-merge: ZARVDAT1.DAT: (2, 4): ours 3 ATTACK (D), "
                                "theirs 7 MOVE (D), base 0 BLANK\n"),
            std::string::npos)
      << conflicted.err;
  EXPECT_EQ(runShell(shell() + "git diff --name-only --diff-filter=U").out, "ZARVDAT1.DAT\n");
  EXPECT_EQ(readFile("ZARVDAT1.DAT"), robotWith({{Cell24, 3}, {Cell25, 61}, {149, 110}}));
  const CommandResult check = runCheck({"ZARVDAT1.DAT"});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
}

}  // namespace
}  // namespace e2e
