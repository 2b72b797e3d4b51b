// The robot record and the workspace files: exact written form, reading back, which files
// are touched, and what a failure leaves on disk.
#include "workspace/robot_records.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "console/files/number_file_reader.h"
#include "console/saving/number_file_writer.h"
#include "console/text/error_code.h"
#include "error_of.h"
#include "support/no_versions.h"
#include "temp_folder.h"
#include "workspace/file_names.h"
#include "workspace/robot_count.h"

namespace {

// Checks the robot record byte by byte and the workspace files as they lie on disk. Small helpers
// build the expected text, and each test that touches files works in its own temporary folder. A
// workspace needs its robot count set before it is loaded or saved, since the count decides which
// files are touched. The later tests follow a quit, which compares each robot with its file first
// and writes only where the bytes differ.
std::string lines(std::initializer_list<const char*> values) {
  std::string text;
  for (const char* value : values) text += std::string(value) + "\r\n";
  return text;
}

std::string repeatLine(const char* value, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += std::string(value) + "\r\n";
  return text;
}

// The default robot with the standard hardware, as the program writes it.
std::string defaultRobotFile() {
  // Each program column gives nine lines: 61, 17 and seven zeros, then 53, 1 and seven zeros, then
  // 7 and eight zeros. The other 13 columns are 13 * 9 = 117 zeros. With the five hardware values
  // that makes 27 + 117 + 5 = 149 lines.
  return lines({"61", "17"}) + repeatLine("0", 7) + lines({"53", "1"}) + repeatLine("0", 7) +
         lines({"7"}) + repeatLine("0", 8) + repeatLine("0", 117) +
         lines({"2", "1", "3", "3", "100"});
}

TEST(RobotRecord, TheDefaultRobotIsWrittenAs149LinesColumnByColumnThenTheHardware) {
  TempFolder folder;
  RobotWorkspace workspace;
  workspace.robotCount = 1;
  workspace.robot(1) = Robot{DefaultProgram, StandardHardware};
  saveWorkspace(workspace, noVersionsKept());
  EXPECT_EQ(folder.read("ZARVDAT1.DAT"), defaultRobotFile());
}

TEST(RobotRecord, ReadingBackGivesTheSameRobotAndTheSameBytes) {
  TempFolder folder;
  Robot robot{DefaultProgram, {.chassisType = 0, .weaponType = 9, .heatSinks = -1,
                               .explosives = 32767, .armor = 35}};
  robot.program.at(16, 9) = -32768;
  robot.program.at(4, 5) = 1000;
  {
    NumberFileWriter writer = NumberFileWriter::open("R.ZRV", noVersionsKept(), FolderSync::now(), std::nullopt);
    writeRobotRecord(writer, robot);
    writer.close();
  }
  const std::string written = folder.read("R.ZRV");
  Robot back;
  NumberFileReader reader = NumberFileReader::open("R.ZRV");
  readRobotRecord(reader, back);
  reader.close();
  EXPECT_EQ(back, robot);
  EXPECT_NE(written.find("\r\n-32768\r\n32767\r\n0\r\n9\r\n-1\r\n35\r\n"), std::string::npos);
}

TEST(RobotRecord, ExtraValuesAreNotReadAndAShortFileIsError62) {
  TempFolder folder;
  folder.write("LONG.ZRV", defaultRobotFile() + "99\r\n98\r\n");
  Robot robot;
  NumberFileReader reader = NumberFileReader::open("LONG.ZRV");
  readRobotRecord(reader, robot);
  EXPECT_EQ(robot, (Robot{DefaultProgram, StandardHardware}));
  // The record ends after 149 values and leaves the reader at the next one, so the first extra
  // value is still there to be read.
  EXPECT_EQ(reader.readInteger(), 99);

  // One value fewer than a record: the program and four hardware values are there, and the armor
  // is missing.
  folder.write("SHORT.ZRV", repeatLine("1", 148));
  NumberFileReader shortReader = NumberFileReader::open("SHORT.ZRV");
  EXPECT_EQ(errorOf([&] { readRobotRecord(shortReader, robot); }), error::InputPastEnd);
}

TEST(Workspace, OnlyRobotsUpToTheCountAreReadAndWrittenWhateverTheLayout) {
  TempFolder folder;
  folder.write("ZRVMAX.DAT", "2.5\r\n");
  // Robot 1 with several values per line, robot 2 with LF line ends.
  std::string several;
  for (int i = 0; i < 149; ++i) several += (i % 10 == 9) ? "5\r\n" : "5,";
  several += "\r\n";
  folder.write("ZARVDAT1.DAT", several);
  std::string linefeeds;
  for (int i = 0; i < 149; ++i) linefeeds += "7\n";
  folder.write("ZARVDAT2.DAT", linefeeds);
  folder.write("ZARVDAT3.DAT", "not a robot");

  RobotWorkspace workspace;
  workspace.robotCount = robotCountFromValue(readRobotCountValue());
  ASSERT_EQ(workspace.robotCount, 2);
  loadWorkspace(workspace);
  EXPECT_EQ(workspace.robot(1).program.at(16, 9), 5);
  EXPECT_EQ(workspace.robot(1).hardware.armor, 5);
  EXPECT_EQ(workspace.robot(2).hardware.armor, 7);
  // Unchanged, each file stays in its layout; changed, it is written in the record's form.
  saveWorkspace(workspace, noVersionsKept());
  EXPECT_EQ(folder.read("ZARVDAT1.DAT"), several);
  EXPECT_EQ(folder.read("ZARVDAT2.DAT"), linefeeds);
  workspace.robot(1).hardware.armor = 6;
  workspace.robot(2).hardware.armor = 8;
  saveWorkspace(workspace, noVersionsKept());
  EXPECT_EQ(folder.read("ZARVDAT1.DAT"), repeatLine("5", 148) + "6\r\n");
  EXPECT_EQ(folder.read("ZARVDAT2.DAT"), repeatLine("7", 148) + "8\r\n");
  EXPECT_EQ(folder.read("ZARVDAT3.DAT"), "not a robot");
}

TEST(Workspace, RobotCountValues) {
  // The fraction is dropped and only 1 to 6 count: 6.9 gives 6, while 0.5 and 7 give 0. 1e30 does
  // not fit an int, so it has to be turned away before any conversion.
  const std::pair<float, int> cases[] = {{1, 1}, {6, 6}, {2.5f, 2}, {6.9f, 6}, {0, 0},
                                         {0.5f, 0}, {7, 0}, {-1, 0}, {1e30f, 0}};
  for (const auto& [value, count] : cases) EXPECT_EQ(robotCountFromValue(value), count) << value;
}

TEST(Workspace, MissingFilesAreError53) {
  TempFolder folder;
  EXPECT_EQ(errorOf([] { readRobotCountValue(); }), error::FileNotFound);
  // An empty file is found and opened but holds no value, so the error is a different one from
  // that of a missing file.
  folder.write("ZRVMAX.DAT", "");
  EXPECT_EQ(errorOf([] { readRobotCountValue(); }), error::InputPastEnd);
  RobotWorkspace workspace;
  workspace.robotCount = 1;
  EXPECT_EQ(errorOf([&] { loadWorkspace(workspace); }), error::FileNotFound);
}

// A file that cannot be written stays as it was; the ones after it are written still.
TEST(Workspace, AFailedSaveWritesEveryOtherFileAndRaisesTheFirstFailure) {
  TempFolder folder;
  for (const char* name : {"ZARVDAT1.DAT", "ZARVDAT2.DAT", "ZARVDAT3.DAT"}) {
    folder.write(name, "old\r\n");
  }
  ASSERT_EQ(chmod("ZARVDAT2.DAT", 0444), 0);
  RobotWorkspace workspace;
  workspace.robotCount = 3;
  EXPECT_EQ(errorOf([&] { saveWorkspace(workspace, noVersionsKept()); }), error::PathFileAccessError);
  EXPECT_EQ(folder.read("ZARVDAT1.DAT"), repeatLine("0", 149));
  EXPECT_EQ(folder.read("ZARVDAT2.DAT"), "old\r\n");
  EXPECT_EQ(folder.read("ZARVDAT3.DAT"), repeatLine("0", 149));
}

std::string linefeedLines(const char* value, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += std::string(value) + "\n";
  return text;
}

// A file replaced through a rename gets another inode, while one left alone keeps its own. The
// struct starts zeroed, so a failed stat is reported and gives 0 instead of a random number.
ino_t inodeOf(const std::string& name) {
  struct stat info {};
  EXPECT_EQ(stat(name.c_str(), &info), 0) << name;
  return info.st_ino;
}

// A quit leaves the file of a robot nobody changed as it is on disk now, whatever it holds,
// and makes it again only when it is gone. A changed robot is compared with its file as the
// file is on disk at that moment: a file that holds the record already keeps its inode (no
// rename, no new time), and every other is written in the record's form.
TEST(Workspace, AQuitWritesOnlyChangedRobotsWhoseBytesWouldChangeOnDiskNow) {
  TempFolder folder;
  const std::string record = repeatLine("5", 149);
  struct Case {
    const char* label;
    std::string onDiskAtStart;
    bool robotChanged;
    const char* changedOnDiskMeanwhile;  // another program's bytes after the start
    bool written;
  };
  const Case cases[] = {
      {"unchanged, in the written form", record, false, nullptr, false},
      {"robot changed", record, true, nullptr, true},
      {"unchanged robot, file changed since", record, false, "6\r\n", false},
      {"unchanged, LF line ends", linefeedLines("5", 149), false, nullptr, false},
      {"unchanged, notes after the record", record + "notes\r\n", false, nullptr, false},
      {"changed robot, file changed since", record, true, "6\r\n", true},
  };
  RobotWorkspace workspace;
  workspace.robotCount = static_cast<int>(std::size(cases));
  for (int n = 1; n <= workspace.robotCount; ++n) {
    folder.write(workspaceFileName(n), cases[n - 1].onDiskAtStart);
  }
  loadWorkspace(workspace);
  std::vector<ino_t> before;
  std::vector<std::string> bytesBefore;
  for (int n = 1; n <= workspace.robotCount; ++n) {
    const Case& c = cases[n - 1];
    if (c.robotChanged) workspace.robot(n).hardware.armor = 100;
    if (c.changedOnDiskMeanwhile) folder.write(workspaceFileName(n), c.changedOnDiskMeanwhile);
    before.push_back(inodeOf(workspaceFileName(n)));
    bytesBefore.push_back(folder.read(workspaceFileName(n)));
  }
  EXPECT_TRUE(saveEveryWorkspaceFile(workspace, noVersionsKept()).empty());
  for (int n = 1; n <= workspace.robotCount; ++n) {
    const Case& c = cases[n - 1];
    const auto i = static_cast<std::size_t>(n - 1);
    SCOPED_TRACE(c.label);
    EXPECT_EQ(folder.read(workspaceFileName(n)),
              c.written ? robotRecordText(workspace.robot(n)) : bytesBefore[i]);
    EXPECT_EQ(inodeOf(workspaceFileName(n)) != before[i], c.written);
  }
  // A file gone since the start is made again, with the robot as it stands.
  std::filesystem::remove(workspaceFileName(3));
  EXPECT_TRUE(saveEveryWorkspaceFile(workspace, noVersionsKept()).empty());
  EXPECT_EQ(folder.read(workspaceFileName(3)), robotRecordText(workspace.robot(3)));
}

// A file the program may not write is no failure of a quit that would not change it.
TEST(Workspace, AReadOnlyFileThatHoldsItsRobotIsNoFailure) {
  TempFolder folder;
  folder.write("ZARVDAT1.DAT", repeatLine("0", 149));
  folder.write("ZARVDAT2.DAT", repeatLine("0", 149));
  ASSERT_EQ(chmod("ZARVDAT1.DAT", 0444), 0);
  ASSERT_EQ(chmod("ZARVDAT2.DAT", 0444), 0);
  RobotWorkspace workspace;
  workspace.robotCount = 2;
  EXPECT_TRUE(saveEveryWorkspaceFile(workspace, noVersionsKept()).empty());
  EXPECT_TRUE(workspaceFileIsCurrent(workspace, 1));
  workspace.robot(2).program.at(1, 1) = 3;
  EXPECT_FALSE(workspaceFileIsCurrent(workspace, 2));
  const std::vector<WorkspaceSaveFailure> failures = saveEveryWorkspaceFile(workspace, noVersionsKept());
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures.front().failure.code(), error::PathFileAccessError);
  EXPECT_EQ(failures.front().failure.file(), "ZARVDAT2.DAT");
  EXPECT_EQ(failures.front().robots, std::vector<int>{2});
  EXPECT_EQ(folder.read("ZARVDAT2.DAT"), repeatLine("0", 149));
}

}  // namespace
