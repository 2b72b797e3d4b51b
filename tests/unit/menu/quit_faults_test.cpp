// A quit after robot 2 alone changed, with every call of the file-call seam it makes failing
// in turn, once and from then on, in a workspace named in capitals and in one named in small
// letters (files copied from a PC): the quit either ends with status 0 and robot 2's new
// record on disk, or says that robot 2 was not saved; robot 2's file holds all of its old or
// all of its new bytes, and the files of the robots nobody changed are never touched.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "console/files/file_history.h"
#include "console/terminal/console.h"
#include "menu/main_menu.h"
#include "support/counted_calls.h"
#include "support/program_bytes.h"
#include "support/scripted_terminal.h"
#include "support/state_folder.h"
#include "support/temp_folder.h"
#include "workspace/robot_records.h"

namespace {

namespace fs = std::filesystem;

// What robot 2 holds after choice 1: the default program with the hardware it had.
std::string restoredRobot2() {
  Robot robot;
  robot.program = DefaultProgram;
  robot.hardware = {4, 4, 4, 4, 4};
  return robotRecordText(robot);
}

// Robot 1 in another layout than the writer's, so that a rewrite of it would show.
const std::string Robot1Bytes = "4,4,4\n" + robotFile("4").substr(9);

struct Naming {
  const char* label;
  const char* maxFile;
  const char* files[3];
};

constexpr Naming Namings[] = {
    {"capitals", "ZRVMAX.DAT", {"ZARVDAT1.DAT", "ZARVDAT2.DAT", "ZARVDAT3.DAT"}},
    {"small letters", "zrvmax.dat", {"zarvdat1.dat", "zarvdat2.dat", "zarvdat3.dat"}},
};

struct QuitFaults : ::testing::Test {
  void makeWorkspace(const Naming& naming) const {
    for (const auto& entry : fs::directory_iterator(folder.path())) fs::remove_all(entry.path());
    fs::remove_all(state.journals());
    folder.write(naming.maxFile, "3\r\n");
    folder.write(naming.files[0], Robot1Bytes);
    folder.write(naming.files[1], robotFile("4"));
    folder.write(naming.files[2], robotFile("4"));
  }

  // Starts the editor, restores the default program to robot 2 and quits, answering Y if
  // the quit asks; keys alone stops before the quit. Counts the calls made.
  RunOutcome run(const char* keys, int failAt = 0, bool fromThenOn = false) {
    ScriptedTerminal terminal;
    Console console{terminal};
    VersionKeeper versions{VersionKeeping::BestEffort, LargestRecordBytes, {}, {}};
    terminal.type(keys);
    const CountedCalls seam;
    callFaultPlan() = {.failAt = failAt, .fromThenOn = fromThenOn, .injected = EIO};
    try {
      return startUp(console, versions);
    } catch (const ScriptExhausted&) {
      return RunOutcome{-1, {}};
    }
  }

  TempFolder folder;
  StateFolder state;
};

TEST_F(QuitFaults, EveryFailingCallOfTheQuitIsSavedAndStatus0OrToldWithWholeFiles) {
  for (const Naming& naming : Namings) {
    SCOPED_TRACE(naming.label);
    makeWorkspace(naming);
    ASSERT_EQ(run("1\r2\r").exitStatus, -1);
    const int before = callFaultPlan().made;
    makeWorkspace(naming);
    ASSERT_EQ(run("1\r2\r13\r").exitStatus, 0);
    const int after = callFaultPlan().made;
    ASSERT_TRUE(folder.read(naming.files[1]) == restoredRobot2());
    ASSERT_GT(after, before);
    int told = 0;
    for (int call = before + 1; call <= after; ++call) {
      for (const bool fromThenOn : {false, true}) {
        SCOPED_TRACE("call " + std::to_string(call) + (fromThenOn ? " and on" : " once"));
        makeWorkspace(naming);
        const RunOutcome outcome = run("1\r2\r13\ry", call, fromThenOn);
        const std::string robot2 = folder.read(naming.files[1]);
        const bool saved = robot2 == restoredRobot2();
        if (outcome.exitStatus == 0) {
          EXPECT_TRUE(saved) << "status 0, yet robot 2 was not saved";
        } else {
          ++told;
          EXPECT_EQ(outcome.exitStatus, 1);
          EXPECT_TRUE(saved || robot2 == robotFile("4"))
              << "robot 2's file holds " << robot2.size() << " bytes";
          if (!saved) {
            EXPECT_NE(outcome.message.find("ZARVDAT2.DAT (error"), std::string::npos)
                << outcome.message;
          }
        }
        EXPECT_TRUE(folder.read(naming.files[0]) == Robot1Bytes) << "robot 1's file was touched";
        EXPECT_TRUE(folder.read(naming.files[2]) == robotFile("4")) << "robot 3's file was touched";
      }
    }
    // Most calls of a quit matter: a failure of each of them is told.
    EXPECT_GT(told, after - before);
  }
}

}  // namespace
