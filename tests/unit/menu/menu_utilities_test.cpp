// The small menu commands: restore, randomize (its fixed sequence), the program view's
// layout, and the listings with the key they wait for.
#include "menu/menu_utilities.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

#include "console/text/error_code.h"
#include "scripted_session.h"
#include "scripted_terminal.h"
#include "session/session.h"
#include "temp_folder.h"

namespace {

struct UtilitiesFixture : ::testing::Test, ScriptedSession {

  UtilitiesFixture() {
    session.workspace.robotCount = 3;
    for (int n = 1; n <= 3; ++n) {
      Robot& robot = session.workspace.robot(n);
      robot.hardware = StandardHardware;
      for (int x = 1; x <= ProgramColumns; ++x) {
        for (int y = 1; y <= ProgramRows; ++y) {
          // Because y stops at 9 and x * 10 + y stays below 1000, no two cells share a code: robot
          // 2's cell (16, 9) holds 2000 + 160 + 9 = 2169. A write that lands in the wrong robot,
          // column or row then shows in a comparison.
          robot.program.at(x, y) = static_cast<InstructionCode>(n * 1000 + x * 10 + y);
        }
      }
    }
  }
  std::string row(int r) const { return trimmedRow(console.screen(), r); }
};

using RestoreDefault = UtilitiesFixture;

TEST_F(RestoreDefault, CopiesTheDefaultProgramIntoTheChosenRobotOnly) {
  const Robot before1 = session.workspace.robot(1);
  session.workspace.robot(2).hardware.armor = 170;
  // 0 lies below robot 1 and 2.5 is no whole number, so both answers are refused before 2 is
  // taken.
  terminal.type("0\r2.5\r2\r");  // the prompt asks again until a robot number is typed
  restoreDefaultProgram(session);
  EXPECT_EQ(session.workspace.robot(2).program, DefaultProgram);
  EXPECT_EQ(session.workspace.robot(2).hardware.armor, 170);
  EXPECT_EQ(session.workspace.robot(1), before1);
  EXPECT_EQ(terminal.keysLeft(), 0U);
}

using Randomize = UtilitiesFixture;

// GoogleTest builds a new fixture for each test, so the generator starts afresh here whatever ran
// before. The values also pin the order in which the cells draw their numbers: another order would
// move them even with the same generator.
TEST_F(Randomize, TheFirstRandomizeOfARunGivesTheKnownRows) {
  terminal.type("1\r");
  randomizeProgram(session);
  const RobotProgram& program = session.workspace.robot(1).program;
  const std::array<int, 16> row1 = {71, 53, 58, 29, 30, 78, 1, 76, 82, 71, 4, 41, 87, 79, 37, 97};
  for (int x = 1; x <= ProgramColumns; ++x) EXPECT_EQ(program.at(x, 1), row1[x - 1]) << x;
  const std::array<int, 4> row2 = {88, 5, 95, 36};
  for (int x = 1; x <= 4; ++x) EXPECT_EQ(program.at(x, 2), row2[x - 1]) << x;
  EXPECT_EQ(session.workspace.robot(1).hardware, StandardHardware);
}

// The generator lives in the session: a second randomize goes on with the sequence, and a
// new run repeats both programs.
TEST_F(Randomize, LaterRandomizesContinueTheSequenceAndRepeatInANewRun) {
  terminal.type("1\r1\r");
  randomizeProgram(session);
  // Kept as a copy, because the next call writes over the same robot.
  const RobotProgram first = session.workspace.robot(1).program;
  randomizeProgram(session);
  const RobotProgram second = session.workspace.robot(1).program;
  EXPECT_NE(first, second);

  ScriptedTerminal otherTerminal;
  Console otherConsole(otherTerminal);
  // The new run starts with a workspace already randomized, yet must give the same two programs:
  // the codes depend on the generator's state and not on what the cells held.
  Session newRun{otherConsole, session.workspace, {}, noVersionsKept()};
  // Other robots than before, so the sequence is shown to follow the order of the calls and not
  // the robot's number.
  otherTerminal.type("3\r2\r");
  randomizeProgram(newRun);
  randomizeProgram(newRun);
  EXPECT_EQ(newRun.workspace.robot(3).program, first);
  EXPECT_EQ(newRun.workspace.robot(2).program, second);
}

TEST_F(Randomize, CodesRunFromZeroTo100AndEveryOneComesOut) {
  std::set<int> seen;
  // 60 programs of 144 cells draw 8640 codes, about 85 for each of the 101 values. The sequence is
  // fixed, so the outcome does not vary from one run of the test to the next.
  for (int run = 0; run < 60; ++run) {
    terminal.type("2\r");
    randomizeProgram(session);
    for (const auto& column : session.workspace.robot(2).program.cells) {
      for (const InstructionCode code : column) {
        ASSERT_GE(code, 0);
        ASSERT_LE(code, 100);
        seen.insert(code);
      }
    }
  }
  EXPECT_EQ(seen.size(), 101U);
}

using ViewProgram = UtilitiesFixture;

TEST_F(ViewProgram, TheDefaultProgramLaidOutEveryFourColumns) {
  session.workspace.robot(2).program = DefaultProgram;
  terminal.type("2\rx");
  viewProgram(session);
  auto zeros = [](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "   0";
    return text;
  };
  EXPECT_EQ(row(1), "PROGRAM OF ROBOT # 2");
  // Program row y stands on screen row 2y, and column x begins at screen column 4x with the place
  // for the sign, so the first digit of 61 is at column 5.
  EXPECT_EQ(row(2), "    61  53  7" + zeros(13));
  EXPECT_EQ(row(3), "");
  EXPECT_EQ(row(4), "    17  1" + zeros(14));
  for (int r = 6; r <= 18; r += 2) EXPECT_EQ(row(r), "    0" + zeros(15)) << r;
  for (int r = 19; r <= 20; ++r) EXPECT_EQ(row(r), "") << r;
  EXPECT_EQ(row(21), "PRESS ANY KEY TO CONTINUE:");
  EXPECT_EQ(console.cursorRow(), 22);
  EXPECT_EQ(terminal.keysLeft(), 0U);  // the key was waited for and taken
}

// Column X + 1 is printed after column X and covers all of a long code but its sign and
// first three digits; column 16 has no neighbour and shows the whole number.
TEST_F(ViewProgram, LongCodesArePartlyCoveredByTheNextColumn) {
  RobotProgram program{};
  program.at(1, 1) = 1000;
  program.at(2, 1) = 7;
  program.at(1, 2) = -32768;
  program.at(15, 9) = 12345;
  program.at(16, 9) = -32768;
  session.workspace.robot(1).program = program;
  terminal.type("1\r ");
  viewProgram(session);
  // Offset 3 is screen column 4. With its sign place 1000 takes columns 4 to 8, then the blank and
  // the 7 of program column 2 go over columns 8 and 9, which leaves " 100 7".
  EXPECT_EQ(console.screen().rowText(2).substr(3, 9), " 100 7   ");
  EXPECT_EQ(console.screen().rowText(4).substr(3, 9), "-327 0   ");
  // Offset 55 is screen column 56, where program column 14 begins; 15 follows at 60 and 16 at 64.
  EXPECT_EQ(row(18).substr(55), " 0   123-32768");
}

struct ListingFixture : UtilitiesFixture {
  TempFolder folder;
};

using Listings = ListingFixture;

TEST_F(Listings, RobotAndBareProgramListingsShowTheirOwnFilesAndTakeAKey) {
  for (const char* name : {"ALPHA.ZRV", "beta.zrv", "GAMMA.MOX", "NOTES.TXT"}) {
    folder.write(name, "1\r\n");
  }
  terminal.type("k");
  listRobotProgramFiles(session);
  EXPECT_EQ(terminal.keysLeft(), 0U);
  std::string shown;
  for (int r = 1; r <= 24; ++r) shown += row(r) + "\n";
  EXPECT_NE(shown.find("ALPHA.ZRV"), std::string::npos) << shown;
  EXPECT_NE(shown.find("beta.zrv"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("GAMMA.MOX"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("NOTES.TXT"), std::string::npos) << shown;

  // Without this the names of the first listing would still be on the screen, and the search for
  // ALPHA.ZRV below would find them.
  console.clearScreen();
  terminal.type("k");
  listBareProgramFiles(session);
  EXPECT_EQ(terminal.keysLeft(), 0U);
  shown.clear();
  for (int r = 1; r <= 24; ++r) shown += row(r) + "\n";
  EXPECT_NE(shown.find("GAMMA.MOX"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("ALPHA.ZRV"), std::string::npos) << shown;
}

TEST_F(Listings, AllFilesEndsWithThePromptAndWaitsForAKey) {
  folder.write("ONE.DAT", "1");
  console.locate(16, 1);
  terminal.type("z");
  listAllFiles(session);
  EXPECT_EQ(terminal.keysLeft(), 0U);
  EXPECT_EQ(row(17), "ONE     .DAT");
  EXPECT_NE(row(18).find("Bytes free"), std::string::npos);
  EXPECT_EQ(row(19), "PRESS ANY KEY TO CONTINUE:");
}

TEST_F(Listings, AllFilesOfAnEmptyFolderRaisesFileNotFound) {
  try {
    // No key is typed, since the error has to come before the listing waits for one.
    listAllFiles(session);
    FAIL() << "no error";
  } catch (const ErrorCode& failure) {
    EXPECT_EQ(failure.code(), error::FileNotFound);
  }
}

}  // namespace
