// The built-in command interpreter: DIR with its pattern and /P, the listing's lines and
// pages, and the refusal of everything else. Nothing may ever reach a system shell or
// look outside the current folder.
#include <gtest/gtest.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "console/dos/shell_command.h"
#include "console/terminal/console.h"
#include "console/text/error_code.h"
#include "scripted_terminal.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Keeps the screen as it was each time the console waited for a key.
struct SnapshotTerminal : ScriptedTerminal {
  std::vector<std::vector<std::string>> snapshots;
  void present(const TextScreen& screen) override {
    ScriptedTerminal::present(screen);
    std::vector<std::string> rows;
    for (int r = 1; r <= TextScreen::Rows; ++r) rows.push_back(trimmedRow(screen, r));
    snapshots.push_back(rows);
  }
};

constexpr std::time_t March4th2026At0506 = 1772600760;  // UTC

struct ShellFixture : ::testing::Test {
  TempFolder folder;
  SnapshotTerminal terminal;
  Console console{terminal};

  ShellFixture() {
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void file(const std::string& name, std::size_t size = 1) const {
    folder.write(name, std::string(size, 'x'));
    const utimbuf times{March4th2026At0506, March4th2026At0506};
    utime(name.c_str(), &times);
  }
  std::string row(int r) const { return trimmedRow(console.screen(), r); }
  // The names the listing shows: its entry rows, from row 4 up to the count line.
  std::set<std::string> listedNames() const {
    std::set<std::string> names;
    for (int r = 4; r <= TextScreen::ScrollRows; ++r) {
      const std::string text = row(r);
      if (text.empty() || text.find("File(s)") != std::string::npos || text == "File not found") {
        break;
      }
      const std::string name = text.substr(0, 40);
      names.insert(name.substr(0, name.find_last_not_of(' ') + 1));
    }
    return names;
  }
};

using DirCommand = ShellFixture;

TEST_F(DirCommand, ListsMatchingEntriesWithSizesDatesCountAndBytesFree) {
  file("a.zrv", 5);
  file("B.ZRV", 1200);
  file("c.mox");
  file("dzrv");
  fs::create_directory("SUB.ZRV");
  const utimbuf times{March4th2026At0506, March4th2026At0506};
  utime("SUB.ZRV", &times);
  runShellCommand(console, "DIR *.ZRV /P");
  EXPECT_EQ(row(1), "");
  EXPECT_EQ(row(2), " Directory of " + fs::current_path().string());
  EXPECT_EQ(row(3), "");
  EXPECT_EQ(row(4), "a.zrv                                                  5  2026-03-04  05:06");
  EXPECT_EQ(row(5), "B.ZRV                                               1200  2026-03-04  05:06");
  EXPECT_EQ(row(6), "SUB.ZRV                                            <DIR>  2026-03-04  05:06");
  EXPECT_EQ(row(7), "         2 File(s)             1205 bytes");
  EXPECT_EQ(row(8).substr(0, 18), "         1 Dir(s) ");
  EXPECT_EQ(row(8).substr(row(8).size() - 11), " bytes free");
  EXPECT_EQ(row(9), "");
  EXPECT_EQ(terminal.keysLeft(), 0U);
}

// "*" is any run of characters, "?" one; letters match in either case; no pattern and
// "*.*" list everything. The pattern is matched against this folder's names only, so a
// path in it finds nothing, not even the file it names.
TEST_F(DirCommand, PatternsMatchNamesOfThisFolderWithoutRegardToCase) {
  for (const char* name :
       {"a.zrv", "B.ZRV", "ab.zrv", "README", "x.y.zrv", "notes.zrv.bak", "ABC"}) {
    file(name);
  }
  fs::create_directory("SUB");
  folder.write("SUB/in.zrv", "1");
  const std::set<std::string> all = {"a.zrv", "ab.zrv", "ABC", "B.ZRV", "notes.zrv.bak",
                                     "README", "SUB", "x.y.zrv"};
  const struct {
    const char* command;
    std::set<std::string> listed;
  } cases[] = {
      {"DIR *.ZRV", {"a.zrv", "ab.zrv", "B.ZRV", "x.y.zrv"}},
      {"DIR ?.zrv", {"a.zrv", "B.ZRV"}},
      {"DIR a?c", {"ABC"}},
      {"DIR readme", {"README"}},
      {"DIR *.zrv*", {"a.zrv", "ab.zrv", "B.ZRV", "notes.zrv.bak", "x.y.zrv"}},
      {"DIR", all},
      {"DIR *", all},
      {"DIR *.*", all},
      {"DIR readme.*", {"README"}},
      {"DIR *b*", {"ab.zrv", "ABC", "B.ZRV", "notes.zrv.bak", "SUB"}},
      {"DIR *.?RV", {"a.zrv", "ab.zrv", "B.ZRV", "x.y.zrv"}},
      {"DIR a*c*", {"ABC"}},
      {"DIR *.XYZ", {}},
      {"DIR SUB/*", {}},
      {"DIR SUB/in.zrv", {}},
      {"DIR ../*", {}},
      {"DIR ..", {}},
      {"DIR .", {}},
  };
  for (const auto& c : cases) {
    console.clearScreen();
    runShellCommand(console, c.command);
    EXPECT_EQ(listedNames(), c.listed) << c.command;
    if (c.listed.empty()) {
      EXPECT_EQ(row(4), "File not found") << c.command;
    }
  }
}

// Every "*" may take any run, so a naive backtracking matcher takes forever on this.
TEST_F(DirCommand, AManyStarredPatternAgainstALongNameEndsAtOnce) {
  file(std::string(200, 'a') + "b");
  std::string pattern;
  for (int i = 0; i < 50; ++i) pattern += "*a";
  runShellCommand(console, "DIR " + pattern + "*c");
  EXPECT_EQ(row(4), "File not found");
  console.clearScreen();
  runShellCommand(console, "DIR " + pattern + "*b");
  EXPECT_EQ(listedNames().size(), 1U);
}

TEST_F(DirCommand, CommandAndSwitchAreReadInEitherCase) {
  file("ONE.ZRV");
  for (const char* command : {"dir *.zrv /p", "Dir/P", "  DIR   *.ZRV   /p/P  ", "DIR\t*.zrv"}) {
    console.clearScreen();
    EXPECT_NO_THROW(runShellCommand(console, command)) << command;
    EXPECT_EQ(listedNames(), std::set<std::string>{"ONE.ZRV"}) << command;
  }
}

TEST_F(DirCommand, AnythingElseIsRefusedWithError5AndPrintsNothing) {
  const std::string longest = "DIR " + std::string(120, '?');
  for (const std::string& command :
       {std::string(), std::string("   "), std::string("DEL *.ZRV"), std::string("DIRX"),
        std::string("ls"), std::string("DIR *.ZRV /W"), std::string("DIR /"), std::string("DIR /etc/passwd"),
        std::string("DIR a b"), std::string("dir;ls"), std::string("DIR *;touch pwned"),
        std::string("DIR `touch pwned`"), longest + "?"}) {
    console.clearScreen();
    try {
      runShellCommand(console, command);
      ADD_FAILURE() << "accepted: " << command;
    } catch (const ErrorCode& failure) {
      EXPECT_EQ(failure.code(), error::IllegalFunctionCall) << command;
    }
    EXPECT_EQ(row(1), "") << command;
  }
  EXPECT_NO_THROW(runShellCommand(console, longest));  // 124 characters are allowed
  EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(DirCommand, ShellCharactersInAPatternAreOnlyCharacters) {
  file("a.zrv");
  for (const char* command :
       {"DIR $(touch${IFS}pwned)", "DIR *.zrv;touch${IFS}pwned", "DIR |id"}) {
    console.clearScreen();
    runShellCommand(console, command);
    EXPECT_EQ(row(4), "File not found") << command;
  }
  EXPECT_FALSE(fs::exists("pwned"));
}

// 45 entries with the heading and the counts make 50 lines. Started below a menu, each
// page shows 23 lines and the prompt, so nothing scrolls away unseen.
TEST_F(DirCommand, SlashPPausesAfterEachScreenful) {
  for (int i = 0; i < 45; ++i) {
    // Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) on "F" + string&&.
    std::string name = i < 10 ? "F0" : "F";
    name += std::to_string(i);
    name += ".ZRV";
    file(name);
  }
  console.locate(15, 1);
  terminal.type("ab");
  runShellCommand(console, "DIR *.ZRV /P");
  EXPECT_EQ(terminal.keysLeft(), 0U);
  ASSERT_EQ(terminal.snapshots.size(), 2U);
  const std::string prompt = "Press any key to continue . . .";
  const std::vector<std::string>& first = terminal.snapshots[0];
  EXPECT_EQ(first[0], "");
  EXPECT_EQ(first[1].substr(0, 14), " Directory of ");
  EXPECT_EQ(first[3].substr(0, 7), "F00.ZRV");
  EXPECT_EQ(first[22].substr(0, 7), "F19.ZRV");
  EXPECT_EQ(first[23], prompt);
  const std::vector<std::string>& second = terminal.snapshots[1];
  EXPECT_EQ(second[0].substr(0, 7), "F20.ZRV");
  EXPECT_EQ(second[22].substr(0, 7), "F42.ZRV");
  EXPECT_EQ(second[23], prompt);
  EXPECT_EQ(row(19), prompt);  // the second prompt, scrolled up with the last lines
  EXPECT_EQ(row(21).substr(0, 7), "F44.ZRV");
  EXPECT_NE(row(22).find("45 File(s)"), std::string::npos) << row(22);
}

// A listing that would take thousands of pages (a folder others may fill) is left at any
// prompt with Ctrl+C or Esc: it stops there and says so to the menu; any other key pages on.
TEST_F(DirCommand, SlashPStopsAtAPromptOnCtrlCOrEsc) {
  for (int i = 0; i < 100; ++i) file("F" + std::to_string(1000 + i) + ".ZRV");
  const struct {
    const char* key;
    std::size_t pages;  // prompts shown before the listing stopped
  } cases[] = {{"\x03", 1}, {"\x1b", 1}, {"q\x1b", 2}, {"q\x03", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pages);
    terminal.snapshots.clear();
    console.clearScreen();
    terminal.type(c.key);
    terminal.type("xxxxxxxx");  // keys the listing must not take
    EXPECT_EQ(runShellCommand(console, "DIR *.ZRV /P"), ListingEnd::BrokenOff);
    EXPECT_EQ(terminal.snapshots.size(), c.pages);
    EXPECT_EQ(terminal.keysLeft(), 8U);
    while (terminal.keysLeft() > 0) console.waitKey();
  }
  terminal.type("qqqqq");
  EXPECT_EQ(runShellCommand(console, "DIR *.ZRV /P"), ListingEnd::Whole);
}

TEST_F(DirCommand, WithoutSlashPTheListingRunsOnWithoutWaiting) {
  for (int i = 0; i < 45; ++i) file(std::string("F") + std::to_string(i));
  runShellCommand(console, "DIR");
  EXPECT_TRUE(terminal.snapshots.empty());
  EXPECT_NE(row(22).find("45 File(s)"), std::string::npos) << row(22);
}

}  // namespace
