// Menu choices 2, 3, 6 and 7 run headless on files of a temporary folder: the bytes they
// write, what they read back, and that no failure or cancel touches a robot or a file.
#include "exchange/file_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "console/terminal/console.h"
#include "console/text/error_code.h"
#include "session/session.h"
#include "support/no_versions.h"
#include "support/program_bytes.h"
#include "support/scripted_session.h"
#include "support/scripted_terminal.h"
#include "support/temp_folder.h"
#include "support/test_names.h"
#include "workspace/file_names.h"
#include "workspace/robot_records.h"
#include "workspace/workspace.h"

namespace {

using Command = void (*)(Session&);

// Every cell different, negative codes and both ends of the range among them, and
// hardware outside the hardware editor's limits.
Robot patternedRobot(int seed) {
  Robot robot;
  for (int x = 1; x <= ProgramColumns; ++x) {
    for (int y = 1; y <= ProgramRows; ++y) {
      // As y stays between 1 and 9, x * 10 + y is different for each cell. Seed 1 puts 1011 in (1,
      // 1) and, because 1 + 2 divides by 3, -1012 in (1, 2). The thousands tell the robots apart,
      // so a program taken from the wrong robot shows. A seed above 32 would pass 32767 before the
      // cast.
      const int code = seed * 1000 + x * 10 + y;
      robot.program.at(x, y) = static_cast<InstructionCode>((x + y) % 3 == 0 ? -code : code);
    }
  }
  // Set after the loop, which would overwrite them. (16, 9) comes last both column by column and
  // row by row, so the lowest code also ends the program in either file format.
  robot.program.at(16, 9) = -32768;
  robot.program.at(1, 9) = 32767;
  // For seeds 1 to 3 the five values differ from each other, so two fields swapped in a file would
  // show. Only chassisType follows the seed.
  robot.hardware = {.chassisType = static_cast<std::int16_t>(seed), .weaponType = -4,
                    .heatSinks = 9, .explosives = 31, .armor = 0};
  return robot;
}

// Starts each test with three robots whose contents are known and can be rebuilt: a test compares
// against patternedRobot(n) instead of keeping a copy from before the command.
class FileCommands : public ::testing::Test, protected ScriptedSession {
 protected:
  FileCommands() {
    session.workspace.robotCount = 3;
    for (int n = 1; n <= 3; ++n) session.workspace.robot(n) = patternedRobot(n);
  }

  // The keys are queued before the command starts, so they must hold every answer it will ask for:
  // robot number, Enter, name, Enter.
  void run(Command command, std::string_view keys) {
    terminal.type(keys);
    command(session);
  }

  // The code of the failure the command raises, 0 when it raises none.
  int failureCode(Command command, std::string_view keys) {
    // Only ErrorCode is turned into a result; an exception of another type leaves the function and
    // fails the test.
    try {
      run(command, keys);
    } catch (const ErrorCode& failure) {
      return failure.code();
    }
    return 0;
  }

  // The commands are given bare names without a path, and the tests look for the resulting files
  // here.
  TempFolder folder;
};

TEST_F(FileCommands, saveWritesTheRecordAsTheWorkspaceFileHoldsIt) {
  session.workspace.robot(2) = Robot{DefaultProgram, StandardHardware};
  run(saveRobotProgram, "2\rdefault\r");

  std::string expected;
  const auto line = [&expected](int value) { expected += std::to_string(value) + "\r\n"; };
  // The record runs column by column: 61 and 17 are rows 1 and 2 of column 1, and seven zeros fill
  // its rows 3 to 9. Column 2 follows in the same way with 53 and 1.
  line(61), line(17);
  for (int i = 0; i < 7; ++i) line(0);
  line(53), line(1);
  for (int i = 0; i < 7; ++i) line(0);
  line(7);
  // The last 8 rows of column 3, then 13 blank columns of 9 rows, which completes the 144 codes.
  for (int i = 0; i < 8 + 117; ++i) line(0);
  // The hardware closes the record in the order explosives, chassis, weapon, heat sinks, armor,
  // which is not the order of the fields in HardwareSettings.
  line(2), line(1), line(3), line(3), line(100);
  EXPECT_EQ(folder.read("DEFAULT.ZRV"), expected);
}

TEST_F(FileCommands, savedFileIsIdenticalToTheWorkspaceFile) {
  run(saveRobotProgram, "1\rONE\r");
  saveWorkspace(session.workspace, noVersionsKept());
  EXPECT_EQ(folder.read("ONE.ZRV"), folder.read(workspaceFileName(1)));
}

TEST_F(FileCommands, saveThenLoadCopiesProgramAndHardwareToAnotherRobot) {
  run(saveRobotProgram, "1\rCOPY\r");
  // The name is typed in small letters here and still finds COPY.ZRV, since the prompt turns
  // letters into capitals.
  run(loadRobotProgram, "2\rcopy\r");
  EXPECT_EQ(session.workspace.robot(2), patternedRobot(1));
  EXPECT_EQ(session.workspace.robot(1), patternedRobot(1));
  EXPECT_EQ(session.workspace.robot(3), patternedRobot(3));
}

TEST_F(FileCommands, saveReplacesAnExistingFileWithoutAQuestion) {
  // The old content is a single number of 5000 digits, which no code can hold, so the load below
  // succeeds only if the new record stands at the start of the file.
  folder.write("OLD.ZRV", std::string(5000, '7') + "\r\n");
  run(saveRobotProgram, "3\rOLD\r");
  run(loadRobotProgram, "1\rOLD\r");
  EXPECT_EQ(session.workspace.robot(1), patternedRobot(3));
  EXPECT_EQ(terminal.keysLeft(), 0u);
}

TEST_F(FileCommands, loadReadsAnyLayoutAndStopsAfterTheRecord) {
  // All 149 values on one line, blanks between some, then a value that would not fit
  // a robot if it were read.
  const Robot source = patternedRobot(2);
  std::string bytes;
  for (int x = 1; x <= ProgramColumns; ++x) {
    // Odd rows end in a comma and even rows in a blank, so both separators occur within each
    // column.
    for (int y = 1; y <= ProgramRows; ++y) bytes += std::to_string(source.program.at(x, y)) + (y % 2 ? "," : " ");
  }
  const HardwareSettings& h = source.hardware;
  for (const int value : {h.explosives, h.chassisType, h.weaponType, h.heatSinks, h.armor}) {
    bytes += std::to_string(value) + ",";
  }
  bytes += "99999\r\n";
  folder.write("WIDE.ZRV", bytes);

  run(loadRobotProgram, "3\rWIDE\r");
  EXPECT_EQ(session.workspace.robot(3), source);
}

TEST_F(FileCommands, exportWritesTheDefaultProgramRowByRow) {
  session.workspace.robot(1).program = DefaultProgram;
  run(exportBareProgram, "1\rSTART\r");

  std::string expected = "61,53,7,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n17,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n";
  for (int i = 0; i < 7; ++i) expected += "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n";
  EXPECT_EQ(folder.read("START.MOX"), expected);
  EXPECT_EQ(session.workspace.robot(1).hardware, patternedRobot(1).hardware);
}

TEST_F(FileCommands, exportWritesNegativeCodesWithTheirSign) {
  run(exportBareProgram, "2\rSIGNS\r");
  const std::string bytes = folder.read("SIGNS.MOX");
  EXPECT_EQ(bytes, bareProgramBytes(patternedRobot(2).program));
  // Checked apart from the helper's bytes, so that the sign and all five digits of the lowest code
  // are certain to be in the file.
  EXPECT_NE(bytes.find("-32768"), std::string::npos);
}

TEST_F(FileCommands, exportThenImportGivesTheCodesAndTheImportHardware) {
  run(exportBareProgram, "1\rSHARE\r");
  run(importBareProgram, "2\rshare\r");
  EXPECT_EQ(session.workspace.robot(2).program, patternedRobot(1).program);
  // The exported file carries no hardware, so import replaces the robot's own, which
  // patternedRobot made different from the standard.
  EXPECT_EQ(session.workspace.robot(2).hardware, StandardHardware);
  EXPECT_EQ(session.workspace.robot(1), patternedRobot(1));
}

// The bytes are built by a function rather than stored, so each layout can be written for the
// program the test chooses.
struct LayoutCase {
  const char* label;
  std::string (*bytes)(const RobotProgram&);
};

const LayoutCase layoutCases[] = {
    {"one value per line",
     [](const RobotProgram& p) {
       std::string bytes;
       for (int y = 1; y <= ProgramRows; ++y) {
         for (int x = 1; x <= ProgramColumns; ++x) bytes += std::to_string(p.at(x, y)) + "\r\n";
       }
       return bytes;
     }},
    {"blanks between values, no final line end",
     [](const RobotProgram& p) {
       std::string bytes;
       for (int y = 1; y <= ProgramRows; ++y) {
         // The blank goes before each value, so the last one is ended by the end of the file
         // alone.
         for (int x = 1; x <= ProgramColumns; ++x) bytes.append(" ").append(std::to_string(p.at(x, y)));
       }
       return bytes;
     }},
    // The 145th value would overflow, so reading past the 144th would fail.
    {"extra values after the program",
     [](const RobotProgram& p) { return bareProgramBytes(p) + "40000,1,2,3\r\n"; }},
    {"lines of twelve",
     [](const RobotProgram& p) {
       std::string bytes;
       int count = 0;
       for (int y = 1; y <= ProgramRows; ++y) {
         for (int x = 1; x <= ProgramColumns; ++x) {
           bytes += std::to_string(p.at(x, y));
           bytes += ++count % 12 == 0 ? "\r\n" : ",";
         }
       }
       return bytes;
     }},
};

// GoogleTest finds this by the argument's type, so it must stay in the namespace of LayoutCase;
// without it a failure would print the raw bytes of the struct.
void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.label; }

// FileCommands is already a Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class BareProgramLayouts : public FileCommands, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(BareProgramLayouts, importFollowsTheItemsNotTheLines) {
  const RobotProgram source = patternedRobot(3).program;
  folder.write("LAYOUT.MOX", GetParam().bytes(source));
  run(importBareProgram, "1\rLAYOUT\r");
  EXPECT_EQ(session.workspace.robot(1).program, source);
  EXPECT_EQ(session.workspace.robot(1).hardware, StandardHardware);
}

// GoogleTest needs unique test names within a suite, so two labels must not become equal in
// caseName.
INSTANTIATE_TEST_SUITE_P(Layouts, BareProgramLayouts, ::testing::ValuesIn(layoutCases),
                         [](const auto& test) { return caseName(test.param.label); });

// A record of n values: 1, 2, 3, ... one per line.
std::string countingValues(int n) {
  std::string bytes;
  for (int i = 1; i <= n; ++i) bytes += std::to_string(i) + "\r\n";
  return bytes;
}

struct ReadFailureCase {
  const char* label;
  Command command;
  const char* fileName;  // what the folder holds under the typed name BAD; null: nothing
  std::string bytes;
  int code;
};

// A full record has 149 values and a bare program 144, so 148 and 143 each stop one short. In the
// hardware case 40000 is value 148, the heat sinks, and is reached after all the codes have been
// read. In the import case -32769, one below the lowest code, is value 101 of 144. The last file
// is a complete record, but import looks for BAD.MOX and does not find it.
const ReadFailureCase readFailureCases[] = {
    {"load of a missing file", loadRobotProgram, nullptr, "", error::FileNotFound},
    {"load of a short record", loadRobotProgram, "BAD.ZRV", countingValues(148),
     error::InputPastEnd},
    {"load of an empty file", loadRobotProgram, "BAD.ZRV", "", error::InputPastEnd},
    {"load of a hardware value that does not fit", loadRobotProgram, "BAD.ZRV",
     countingValues(147) + "40000\r\n5\r\n", error::Overflow},
    {"import of a missing file", importBareProgram, nullptr, "", error::FileNotFound},
    {"import of a short program", importBareProgram, "BAD.MOX", countingValues(143),
     error::InputPastEnd},
    {"import of a code that does not fit", importBareProgram, "BAD.MOX",
     countingValues(100) + "-32769\r\n" + countingValues(43), error::Overflow},
    {"import from a .ZRV file of the typed name", importBareProgram, "BAD.ZRV",
     countingValues(149), error::FileNotFound},
};

void PrintTo(const ReadFailureCase& c, std::ostream* out) { *out << c.label; }

class ReadFailures : public FileCommands,
                     public ::testing::WithParamInterface<ReadFailureCase> {};

TEST_P(ReadFailures, raiseTheirCodeAndLeaveTheRobotAsItWas) {
  const ReadFailureCase& c = GetParam();
  if (c.fileName != nullptr) folder.write(c.fileName, c.bytes);

  EXPECT_EQ(failureCode(c.command, "2\rBAD\r"), c.code);
  // Most of these files fail after many good values. A command that stored them while reading
  // would leave 1 in cell (1, 1) instead of 2011, so the robot may change only once the whole file
  // has been read.
  EXPECT_EQ(session.workspace.robot(2), patternedRobot(2));
}

INSTANTIATE_TEST_SUITE_P(Files, ReadFailures, ::testing::ValuesIn(readFailureCases),
                         [](const auto& test) { return caseName(test.param.label); });

struct WriteFailureCase {
  const char* label;
  Command command;
  const char* fileName;
};

const WriteFailureCase writeFailureCases[] = {
    {"save", saveRobotProgram, "KEEP.ZRV"},
    {"export", exportBareProgram, "KEEP.MOX"},
};

void PrintTo(const WriteFailureCase& c, std::ostream* out) { *out << c.label; }

class WriteFailures : public FileCommands,
                      public ::testing::WithParamInterface<WriteFailureCase> {};

TEST_P(WriteFailures, readOnlyTargetRaises75AndKeepsTheOldFile) {
  const WriteFailureCase& c = GetParam();
  const std::string old = "1\r\n2\r\n3\r\n";
  folder.write(c.fileName, old);
  // Replaces the permissions as a whole, which takes the right to write away and leaves the file
  // readable for the comparison below.
  std::filesystem::permissions(folder.path() / c.fileName, std::filesystem::perms::owner_read |
                                                              std::filesystem::perms::group_read |
                                                              std::filesystem::perms::others_read);

  EXPECT_EQ(failureCode(c.command, "1\rKEEP\r"), error::PathFileAccessError);
  // Opening the file in a way that empties it before the failure is noticed would show here.
  EXPECT_EQ(folder.read(c.fileName), old);
  EXPECT_EQ(session.workspace.robot(1), patternedRobot(1));
}

TEST_P(WriteFailures, folderOfTheNameRaises75) {
  const WriteFailureCase& c = GetParam();
  // A folder cannot be opened for writing as a file, and it must still be a folder afterwards, not
  // removed or replaced.
  std::filesystem::create_directory(folder.path() / c.fileName);

  EXPECT_EQ(failureCode(c.command, "1\rKEEP\r"), error::PathFileAccessError);
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() / c.fileName));
}

INSTANTIATE_TEST_SUITE_P(Files, WriteFailures, ::testing::ValuesIn(writeFailureCases),
                         [](const auto& test) { return caseName(test.param.label); });

struct PromptCase {
  const char* label;
  Command command;
  const char* header;
};

// The export header has four blanks before the bracket and the others three, so the headers cannot
// be merged into one.
const PromptCase promptCases[] = {
    {"load", loadRobotProgram, "ENTER NAME OF THE FILE:   (ENTER=CANCEL)"},
    {"save", saveRobotProgram, "ENTER NAME OF THE FILE:   (ENTER=CANCEL)"},
    {"import", importBareProgram, "ENTER NAME OF THE FILE:   (ENTER=CANCEL)"},
    {"export", exportBareProgram, "ENTER NAME OF THE FILE:    (ENTER=CANCEL)"},
};

void PrintTo(const PromptCase& c, std::ostream* out) { *out << c.label; }

class CommandPrompts : public FileCommands, public ::testing::WithParamInterface<PromptCase> {};

// The robot is asked first, until its number is valid, then the name, on the lines below.
TEST_P(CommandPrompts, askForTheRobotThenForTheName) {
  // Robot 7 does not exist among three, so the question comes again; 2 is accepted, and the last
  // Enter cancels at the name, which leaves both prompts on the screen.
  run(GetParam().command, "7\r2\r\r");
  EXPECT_EQ(trimmedRow(console.screen(), 1), "FOR WHICH ROBOT? 7");
  EXPECT_EQ(trimmedRow(console.screen(), 2), "FOR WHICH ROBOT? 2");
  EXPECT_EQ(trimmedRow(console.screen(), 3), GetParam().header);
  EXPECT_EQ(trimmedRow(console.screen(), 4), "(NO PUNCTUATION,8-LETTERS MAX):");
}

// A cancelled or refused name touches no file and no robot.
TEST_P(CommandPrompts, refusedNamesTouchNothing) {
  // An empty name cancels at once. The eleven letters and the name starting with a digit each
  // bring a message that waits for a key, which is the x; a message left out would leave that x
  // unread.
  for (const std::string_view keys : {"2\r\r", "2\rTOOLONGNAME\rx", "2\r9LIVES\rx"}) {
    run(GetParam().command, keys);
    EXPECT_EQ(terminal.keysLeft(), 0u) << keys;
  }
  // Catches a save or export that created its file too early. A load or import that went on to
  // open one would raise FileNotFound out of run and fail the test before this point.
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(session.workspace.robot(n), patternedRobot(n));
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandPrompts, ::testing::ValuesIn(promptCases),
                         [](const auto& test) { return caseName(test.param.label); });

}  // namespace
