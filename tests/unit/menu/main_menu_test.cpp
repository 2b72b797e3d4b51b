// Start-up, the menu loop, quit and the error trap, run headless.
#include "menu/main_menu.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <new>
#include <string>
#include <string_view>

#include "console/files/file_system_calls.h"
#include "console/saving/number_file_writer.h"
#include "console/terminal/console.h"
#include "menu_lines.h"
#include "program_bytes.h"
#include "scripted_terminal.h"
#include "support/file_system_calls_override.h"
#include "support/no_versions.h"
#include "temp_folder.h"

namespace {

struct MainMenu : ::testing::Test {
  TempFolder folder;
  ScriptedTerminal terminal;
  Console console{terminal};

  // Robots of 149 fours each, the first three on one line, so a rewrite shows.
  void makeWorkspace(int robots) {
    folder.write("ZRVMAX.DAT", std::to_string(robots) + "\r\n");
    const std::string threeOnALine = "4,4,4\r\n" + robotFile("4").substr(3 * 3);
    for (int n = 1; n <= robots; ++n) {
      folder.write("ZARVDAT" + std::to_string(n) + ".DAT", threeOnALine);
    }
  }
  std::string row(int r) const { return trimmedRow(console.screen(), r); }
  void expectMenuWithPrompt(const std::string& prompt) const {
    for (int r = 0; r < 14; ++r) EXPECT_EQ(row(r + 1), MenuLines[r]) << "row " << r + 1;
    EXPECT_EQ(console.screen().rowText(15).substr(0, prompt.size()), prompt);
  }
};

TEST_F(MainMenu, ShowsTheFourteenLinesAndTheChoicePromptInGrey) {
  makeWorkspace(1);
  EXPECT_THROW(startUp(console, noVersionsKept()), ScriptExhausted);
  expectMenuWithPrompt("CHOICE? ");
  EXPECT_EQ(console.screen().cell(2, 3).color, 7);
  EXPECT_EQ(row(16), "");
  EXPECT_EQ(row(25), "");
}

TEST_F(MainMenu, RefusedChoicesRedrawTheMenuWithoutAMessage) {
  makeWorkspace(1);
  for (const char* answer : {"0", "14", "2.5", "-1", ""}) {
    terminal.type(answer).type("\r");
  }
  terminal.type("abc\r");
  EXPECT_THROW(startUp(console, noVersionsKept()), ScriptExhausted);
  // The last refusal is text, which the entry itself answers with "Redo from start".
  expectMenuWithPrompt("CHOICE? abc");
  EXPECT_EQ(row(17), "Redo from start");
  EXPECT_EQ(row(18), "CHOICE?");
  EXPECT_EQ(terminal.bells, 0);
}

// Robot 2 alone changed (the default program restored to it): the quit writes its file in
// the record's form and leaves robot 1's in its own layout.
TEST_F(MainMenu, QuitWritesTheChangedRobotsAndEndsWithStatus0) {
  makeWorkspace(2);
  terminal.type("1\r2\r13\r");
  const RunOutcome outcome = startUp(console, noVersionsKept());
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(outcome.message, "");
  EXPECT_EQ(folder.read("ZARVDAT1.DAT").substr(0, 7), "4,4,4\r\n");
  EXPECT_EQ(folder.read("ZARVDAT2.DAT").substr(0, 11), "61\r\n17\r\n0\r\n");
  EXPECT_EQ(row(15), "CHOICE? 13");
}

struct WholeRobotCommand {
  const char* keys;  // at the menu, up to the menu again
  const char* undone;
};

// Each command of the menu that changes a robot is one step the grid's U takes back, named
// after its menu line; the quit then leaves the robot's file as it was.
TEST_F(MainMenu, EachWholeRobotCommandIsOneStepTheGridUndoes) {
  const WholeRobotCommand commands[] = {
      {"1\r1\r", "UNDONE: RESTORE DEFAULT PROGRAM TO A ROBOT"},
      {"2\r1\rNAME\r", "UNDONE: LOAD ROBOT PROGRAM"},
      {"5\r1\r+Q", "UNDONE: EDIT ROBOT HARDWARE"},
      {"6\r1\rNAME\r", "UNDONE: IMPORT A MOX PROGRAM"},
      {"10\r1\r", "UNDONE: RANDOMIZE A PROGRAM"},
  };
  for (const WholeRobotCommand& command : commands) {
    SCOPED_TRACE(command.keys);
    makeWorkspace(1);
    const std::string robot = folder.read("ZARVDAT1.DAT");
    folder.write("NAME.ZRV", robotFile("5"));
    folder.write("NAME.MOX", bareProgramBytes(DefaultProgram));
    terminal.type(command.keys).type("4\r1\r1\r" "U");
    EXPECT_THROW(startUp(console, noVersionsKept()), ScriptExhausted);
    EXPECT_EQ(row(23), command.undone);

    terminal.type(command.keys).type("4\r1\r1\r" "UUQ" "13\r");
    EXPECT_EQ(startUp(console, noVersionsKept()).exitStatus, 0);
    EXPECT_EQ(folder.read("ZARVDAT1.DAT"), robot);
  }
}

TEST_F(MainMenu, AMissingMaxFileEndsThroughTheTrapWithStatus1) {
  const RunOutcome outcome = startUp(console, noVersionsKept());
  EXPECT_EQ(terminal.bells, 1);
  EXPECT_EQ(row(1), "AN ERROR OCCURRED.");
  EXPECT_EQ(console.screen().rowText(2).substr(0, 15), "ERROR CODE: 53 ");
  EXPECT_EQ(row(3), "FILE NOT FOUND: ZRVMAX.DAT");
  EXPECT_EQ(row(4), "EXITING PROGRAM...");
  ASSERT_EQ(terminal.timedWaits.size(), 1u);
  EXPECT_EQ(terminal.timedWaits[0], 10000);
  EXPECT_EQ(outcome.exitStatus, 1);
  EXPECT_NE(outcome.message.find("53"), std::string::npos);
  EXPECT_NE(outcome.message.find("ZRVMAX.DAT"), std::string::npos);
}

TEST_F(MainMenu, AShortWorkspaceFileEndsThroughTheTrapWithCode62) {
  makeWorkspace(2);
  folder.write("ZARVDAT2.DAT", "1\r\n2\r\n");
  terminal.type("x");  // cuts the pause short
  const RunOutcome outcome = startUp(console, noVersionsKept());
  EXPECT_EQ(console.screen().rowText(2).substr(0, 15), "ERROR CODE: 62 ");
  EXPECT_EQ(row(3), "INPUT PAST END OF FILE: ZARVDAT2.DAT");
  EXPECT_EQ(outcome.exitStatus, 1);
  EXPECT_TRUE(terminal.timedWaits.empty());
}

TEST_F(MainMenu, ARobotCountOutsideOneToSixIsRefusedBeforeAnythingShows) {
  for (const char* count : {"7", "0", "-3"}) {
    makeWorkspace(1);
    folder.write("ZRVMAX.DAT", std::string(count) + "\r\n");
    const RunOutcome outcome = startUp(console, noVersionsKept());
    EXPECT_EQ(outcome.exitStatus, 1) << count;
    EXPECT_NE(outcome.message.find("ZRVMAX.DAT"), std::string::npos);
    EXPECT_NE(outcome.message.find(std::string(count)), std::string::npos);
    EXPECT_NE(outcome.message.find("1 to 6"), std::string::npos);
    EXPECT_EQ(row(1), "");
    EXPECT_EQ(folder.read("ZARVDAT1.DAT").substr(0, 7), "4,4,4\r\n");
  }
}

// The keys that restore the default program to robots 1 to count in turn.
std::string changeRobots(int count) {
  std::string keys;
  for (int n = 1; n <= count; ++n) keys += "1\r" + std::to_string(n) + "\r";
  return keys;
}

// A workspace file a quit cannot write is named on row 25 from the start. The quit writes
// the others, shows the first failure and the files not saved, and asks whether to leave.
TEST_F(MainMenu, AFailedQuitSavesTheOthersAndAsksWhetherToLeave) {
  makeWorkspace(3);
  ASSERT_EQ(chmod("ZARVDAT2.DAT", 0444), 0);
  terminal.type(changeRobots(3)).type("13\r");
  EXPECT_THROW(startUp(console, noVersionsKept()), ScriptExhausted);
  EXPECT_EQ(terminal.bells, 1);
  EXPECT_EQ(row(16), "AN ERROR OCCURRED.");
  EXPECT_EQ(console.screen().rowText(17).substr(0, 15), "ERROR CODE: 75 ");
  EXPECT_EQ(row(18), "PATH/FILE ACCESS ERROR: ZARVDAT2.DAT");
  EXPECT_EQ(row(19), "NOT SAVED: ZARVDAT2.DAT");
  EXPECT_EQ(row(20), "QUIT WITHOUT SAVING? (Y/N)");
  EXPECT_EQ(row(25), "READ-ONLY: CHANGES TO ZARVDAT2.DAT CANNOT BE SAVED (PATH/FILE ACCESS ERROR)");
  EXPECT_EQ(folder.read("ZARVDAT1.DAT").substr(0, 4), "61\r\n");
  EXPECT_EQ(folder.read("ZARVDAT2.DAT").substr(0, 7), "4,4,4\r\n");
  EXPECT_EQ(folder.read("ZARVDAT3.DAT").substr(0, 4), "61\r\n");
}

// Fails the rename that replaces ZARVDAT1.DAT after the first: the disk has filled up since.
int renamesOfRobot1 = 0;
int renameFailingOnRobot1Again(const char* from, const char* to) {
  if (std::string_view(to).ends_with("ZARVDAT1.DAT") && ++renamesOfRobot1 > 1) {
    errno = ENOSPC;
    return -1;
  }
  return systemFileCalls().rename(from, to);
}

// A quit saved robot 1 and failed on robot 2; the next quit would fail on both. Robot 1's
// file holds the robot already, so the next quit leaves it as it is (a rewrite of it would
// fail) and only robot 2 is named as not saved.
TEST_F(MainMenu, ASecondQuitNamesOnlyTheFilesStillNotSaved) {
  makeWorkspace(2);
  ASSERT_EQ(chmod("ZARVDAT2.DAT", 0444), 0);
  RunOutcome outcome;
  {
    FileSystemCallsOverride seam;
    seam.calls().rename = renameFailingOnRobot1Again;
    renamesOfRobot1 = 0;
    terminal.type(changeRobots(2)).type("13\rn").type("13\ry");
    outcome = startUp(console, noVersionsKept());
  }
  EXPECT_EQ(renamesOfRobot1, 1) << "the second quit rewrote a file that holds its robot";
  EXPECT_EQ(outcome.exitStatus, 1);
  EXPECT_EQ(outcome.message,
            "quit without saving; not saved: ZARVDAT2.DAT (error 75, path/file access error)");
  EXPECT_EQ(folder.read("ZARVDAT1.DAT").substr(0, 4), "61\r\n");
}

TEST_F(MainMenu, AtTheQuitQuestionYLeavesWithStatus1AndAnyOtherKeyGoesBack) {
  for (const char* key : {"y", "Y"}) {
    SCOPED_TRACE(key);
    makeWorkspace(2);
    ASSERT_EQ(chmod("ZARVDAT1.DAT", 0444), 0);
    terminal.type(changeRobots(2)).type("13\r").type(key);
    const RunOutcome outcome = startUp(console, noVersionsKept());
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_EQ(outcome.message,
              "quit without saving; not saved: ZARVDAT1.DAT (error 75, path/file access error)");
    EXPECT_EQ(folder.read("ZARVDAT1.DAT").substr(0, 7), "4,4,4\r\n");
    ASSERT_EQ(chmod("ZARVDAT1.DAT", 0644), 0);
  }
  makeWorkspace(2);
  ASSERT_EQ(chmod("ZARVDAT2.DAT", 0444), 0);
  terminal.type(changeRobots(2)).type("13\rn");
  EXPECT_THROW(startUp(console, noVersionsKept()), ScriptExhausted);
  expectMenuWithPrompt("CHOICE? ");
  EXPECT_EQ(row(25), "READ-ONLY: CHANGES TO ZARVDAT2.DAT CANNOT BE SAVED (PATH/FILE ACCESS ERROR)");
}

// A workspace that may only be read, whose files hold their robots as a quit writes them:
// looking at it and quitting asks nothing and ends with status 0, touching no file; row 25
// says only that changes cannot be saved. Once a robot changed, the quit asks.
TEST_F(MainMenu, AnUnchangedReadOnlyWorkspaceQuitsWithoutAQuestion) {
  const std::string notice =
      "READ-ONLY: CHANGES TO ZARVDAT1.DAT CANNOT BE SAVED (PATH/FILE ACCESS ERROR)";
  const struct {
    const char* keys;
    int status;
  } cases[] = {{"12\r2\r \r13\r", 0}, {"1\r2\r13\ry", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    folder.write("ZRVMAX.DAT", "2\r\n");
    for (const char* name : {"ZARVDAT1.DAT", "ZARVDAT2.DAT"}) {
      folder.write(name, robotFile("4"));
      ASSERT_EQ(chmod(name, 0444), 0);
    }
    terminal.type(c.keys);
    const RunOutcome outcome = startUp(console, noVersionsKept());
    EXPECT_EQ(outcome.exitStatus, c.status);
    EXPECT_EQ(row(25), notice);
    if (c.status == 0) {
      EXPECT_EQ(outcome.message, "");
      EXPECT_EQ(terminal.bells, 0);
    } else {
      EXPECT_EQ(outcome.message,
                "quit without saving; not saved: ZARVDAT2.DAT (error 75, path/file access error)");
    }
    for (const char* name : {"ZARVDAT1.DAT", "ZARVDAT2.DAT"}) {
      EXPECT_EQ(folder.read(name), robotFile("4"));
      ASSERT_EQ(chmod(name, 0644), 0);
    }
  }
}

// Memory that runs out in a command is that command's error 7: the session goes on, and at
// quit it is the failure of the file being written.
TEST_F(MainMenu, AnAllocationFailureIsError7AndTheSessionGoesOn) {
  const auto screenHolds = [&](const std::string& text) {
    for (int r = 1; r <= 25; ++r) {
      if (row(r) == text) return true;
    }
    return false;
  };
  const struct {
    const char* keys;
    const char* prompt;
    bool backAtTheMenu;
  } cases[] = {{"2\r1\rX\r", "PRESS ANY KEY TO CONTINUE:", false},
               {"2\r1\rX\rk", "CHOICE?", true},
               {"1\r1\r13\r", "QUIT WITHOUT SAVING? (Y/N)", false},
               {"1\r1\r13\rn", "CHOICE?", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    makeWorkspace(1);
    terminal.type(c.keys);
    {
      FileSystemCallsOverride seam;
      // The file to load, and every new file, cannot be had for lack of memory.
      seam.calls().open = [](const char* path, int flags, mode_t mode) -> int {
        if ((flags & O_CREAT) != 0 || path[0] == 'X') throw std::bad_alloc();
        return systemFileCalls().open(path, flags, mode);
      };
      EXPECT_THROW(startUp(console, noVersionsKept()), ScriptExhausted);
    }
    if (c.backAtTheMenu) {
      expectMenuWithPrompt("CHOICE? ");
    } else {
      EXPECT_TRUE(screenHolds("ERROR CODE: 7"));
      EXPECT_TRUE(screenHolds(c.prompt));
    }
  }
}

// A writer killed just before it removed its journal: the start completes the rewrite
// before it reads the file and says so on row 25 of the first menu, until a command.
TEST_F(MainMenu, ARewriteCutShortIsCompletedAtStartAndNamedOnRow25) {
  for (const char* keys : {"", "12\r1\rk"}) {
    SCOPED_TRACE(keys);
    makeWorkspace(1);
    std::filesystem::remove("SECOND.DAT");
    std::filesystem::create_hard_link("ZARVDAT1.DAT", "SECOND.DAT");
    const pid_t child = ::fork();
    if (child == 0) {
      fileSystemCalls().unlink = [](const char* path) {
        if (std::string(path).find("zozizavi-journal") != std::string::npos) {
          ::kill(::getpid(), SIGKILL);
        }
        return systemFileCalls().unlink(path);
      };
      NumberFileWriter writer = NumberFileWriter::open("ZARVDAT1.DAT", noVersionsKept(), FolderSync::now(), std::nullopt);
      for (int i = 0; i < 149; ++i) writer.writeLine({5});
      writer.close();
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    terminal.type(keys);
    EXPECT_THROW(startUp(console, noVersionsKept()), ScriptExhausted);
    EXPECT_EQ(row(25), std::string(keys).empty()
                           ? "ZARVDAT1.DAT: THE SAVE THAT WAS CUT SHORT HAS BEEN COMPLETED"
                           : "");
    EXPECT_EQ(folder.read("SECOND.DAT"), robotFile("5"));
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
      EXPECT_FALSE(entry.path().filename().string().starts_with(".zozizavi-journal."));
    }
  }
}

TEST_F(MainMenu, CtrlCAtTheChoicePromptBreaksOffWithoutSaving) {
  makeWorkspace(1);
  terminal.type("1\x03").later().type("k");
  EXPECT_THROW(startUp(console, noVersionsKept()), ProgramBreak);
  EXPECT_EQ(row(16), "*Break*");
  EXPECT_EQ(row(17), "Hit any key to return to system");
  EXPECT_EQ(folder.read("ZARVDAT1.DAT").substr(0, 7), "4,4,4\r\n");
}

}  // namespace
