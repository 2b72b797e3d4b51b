// The one-line differences of the version list: cells and hardware values counted and
// named right, and files that are no robot, or gone, told as such.
#include "workspace/robot_difference.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "console/files/file_system_calls.h"
#include "support/file_system_calls_override.h"
#include "temp_folder.h"
#include "workspace/robot_records.h"

namespace {

Robot standardRobot() {
  Robot robot;
  robot.program = DefaultProgram;
  robot.hardware = StandardHardware;
  return robot;
}

// The record as the program writes it, with the given line end.
std::string recordText(const Robot& robot, const std::string& lineEnd = "\r\n") {
  std::string text;
  for (int x = 1; x <= ProgramColumns; ++x) {
    for (int y = 1; y <= ProgramRows; ++y) text += std::to_string(robot.program.at(x, y)) + lineEnd;
  }
  const HardwareSettings& h = robot.hardware;
  for (const int value : {h.explosives, h.chassisType, h.weaponType, h.heatSinks, h.armor}) {
    text += std::to_string(value) + lineEnd;
  }
  return text;
}

TEST(RobotDifference, CountsCellsAndNamesEachHardwareValueInScreenOrder) {
  struct Case {
    const char* what;
    void (*change)(Robot&);
    const char* expected;
  };
  const Case cases[] = {
      {"nothing", [](Robot&) {}, "same robot"},
      {"one cell", [](Robot& r) { r.program.at(16, 9) = 270; }, "1 cell differs"},
      {"cells and hardware",
       [](Robot& r) {
         r.program.at(1, 1) = 0;
         r.program.at(2, 1) = 9;
         r.hardware.armor = 50;
         r.hardware.chassisType = 3;
       },
       "2 cells differ, chassis type 3 (now 1), armor 50 (now 100)"},
      {"hardware only", [](Robot& r) { r.hardware.heatSinks = 0; }, "heat sinks 0 (now 3)"},
  };
  for (const Case& c : cases) {
    Robot earlier = standardRobot();
    c.change(earlier);
    EXPECT_EQ(describeRobotDifference(earlier, standardRobot()), c.expected) << c.what;
  }
  RobotProgram empty;
  EXPECT_EQ(describeProgramDifference(empty, DefaultProgram), "5 cells differ");
}

// The bytes the files' reads have taken.
std::uintmax_t bytesRead = 0;
ssize_t countedRead(int fd, void* buffer, std::size_t size) {
  const ssize_t count = systemFileCalls().read(fd, buffer, size);
  if (count > 0) bytesRead += static_cast<std::uintmax_t>(count);
  return count;
}

// A huge current file is summed up from its size and the robot read, not read to its end.
TEST(RobotDifference, FilesThatAreNoRobotOrAreGoneAreSaidSo) {
  TempFolder folder;
  Robot changed = standardRobot();
  changed.hardware.armor = 80;
  folder.write("ROBOT.DAT", recordText(standardRobot()));
  folder.write("same", recordText(standardRobot()));
  folder.write("lf", recordText(standardRobot(), "\n"));
  folder.write("armor", recordText(changed));
  folder.write("short", "1\r\n2\r\n");
  // Far larger than any record: a good one followed by zero bytes, and one that is not.
  constexpr std::uintmax_t HugeSize = 64 << 20;
  folder.write("HUGE.DAT", recordText(standardRobot()));
  std::filesystem::resize_file("HUGE.DAT", HugeSize);
  folder.write("JUNK.DAT", "1\r\n");
  std::filesystem::resize_file("JUNK.DAT", HugeSize);
  struct Case {
    const char* version;
    const char* current;
    const char* expected;
  };
  const Case cases[] = {
      {"same", "ROBOT.DAT", "the same bytes as the file"},
      {"lf", "robot.dat", "same robot, other bytes"},
      {"armor", "ROBOT.DAT", "armor 80 (now 100)"},
      {"short", "ROBOT.DAT", "6 bytes (now 452), not readable (error 62, input past end of file)"},
      {"armor", "GONE.DAT", "the file itself is gone"},
      {"missing", "ROBOT.DAT", "cannot be read (error 53, file not found)"},
      {"same", "HUGE.DAT", "same robot, other bytes"},
      {"armor", "huge.dat", "armor 80 (now 100)"},
      {"same", "JUNK.DAT",
       "452 bytes (now 67108864), the file is not readable (error 23, line buffer overflow)"},
  };
  FileSystemCallsOverride seam;
  seam.calls().read = countedRead;
  for (const Case& c : cases) {
    bytesRead = 0;
    EXPECT_EQ(describeFileDifference(c.version, c.current, false), c.expected) << c.version;
    EXPECT_LT(bytesRead, HugeSize / 16) << c.current << " read to its end";
  }
}

}  // namespace
