// The robot record of 149 numbers (144 cells column by column, then explosives, chassis
// type, weapon type, heat sinks, armor) and the workspace files that hold one each.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/files/number_file_reader.h"
#include "console/text/error_code.h"
#include "workspace/workspace.h"

class NumberFileReader;
class NumberFileWriter;
struct VersionKeeper;

// Items 145 to 149 of the record: the hardware in this order, explosives first.
inline constexpr std::array<std::int16_t HardwareSettings::*, 5> RecordHardwareOrder{
    &HardwareSettings::explosives, &HardwareSettings::chassisType, &HardwareSettings::weaponType,
    &HardwareSettings::heatSinks, &HardwareSettings::armor};
inline constexpr int RecordCells = ProgramColumns * ProgramRows;
inline constexpr int RecordItems = RecordCells + static_cast<int>(RecordHardwareOrder.size());
// Every item of the record at the reader's limit: a robot file beyond it cannot be read,
// and so the largest file an earlier version is kept of (a bare program holds fewer items).
inline constexpr std::size_t LargestRecordBytes = RecordItems * ItemByteLimit;

// The item of the record (from 1) that holds cell (x, y): column by column.
constexpr int recordItemOfCell(int x, int y) { return (x - 1) * ProgramRows + y; }
// Reads 149 items into robot. Errors of the reader pass through (62 short file, 6 range);
// a reader of the checker carries its leniency report.
void readRobotRecord(NumberFileReader& reader, Robot& robot);
// Writes the 149 values, one per line.
void writeRobotRecord(NumberFileWriter& writer, const Robot& robot);
// The bytes writeRobotRecord writes.
std::string robotRecordText(const Robot& robot);

// The robot of the reader's file, which is closed once all 149 values are in.
Robot readRobotFile(NumberFileReader reader);
// The robot of the record file of that name (a robot program file or a workspace file).
Robot readRobotFile(const std::string& fileName);
// Replaces (or makes) the file of that name with the robot's record, whole or not at all,
// and makes it last on disk before it returns; its bytes before are kept as versions asks.
void writeRobotFile(const std::string& fileName, const Robot& robot,
                    VersionKeeper& versions);

// Reads robots 1 to workspace.robotCount from their workspace files, and keeps each as
// read, with its file, in workspace.asRead.
void loadWorkspace(RobotWorkspace& workspace);

// A failure of a quit and the robots it may have cost: the one robot whose file the step was
// saving, or every robot whose file a folder flush was to make last.
struct WorkspaceSaveFailure {
  std::vector<int> robots;
  ErrorCode failure;
};

// Writes the robots 1 to workspace.robotCount that changed since start to their workspace
// files, one after another; each file is replaced whole or not at all. A robot equal to
// what its file gave at start leaves that file as it is on disk now (another layout,
// notes, a merge conflict, an edit made outside since the start); only a file that has gone
// missing is made again. A changed robot's file that holds its record already, byte for
// byte, is left as it is too: not written, so neither its time nor its history moves, and
// a file the program may not write is no failure when nothing in it would change. A file
// of another user's that is not the one read at start is never written into (they put it
// in the place of the user's own since). A file that fails leaves the others to be written
// still: the failures come back in robot order, each with the robots it may have cost (an
// allocation failure is error 7).
[[nodiscard]] std::vector<WorkspaceSaveFailure> saveEveryWorkspaceFile(const RobotWorkspace& workspace,
                                                         VersionKeeper& versions);
// The same, raising the first failure once every file has been tried.
void saveWorkspace(const RobotWorkspace& workspace, VersionKeeper& versions);
// Whether robot n's workspace file holds its record as a quit would write it now.
bool workspaceFileIsCurrent(const RobotWorkspace& workspace, int n);

// A workspace file that a quit could not write, and why.
struct UnsavableWorkspaceFile {
  int robot = 0;
  ErrorCode refusal;
};
// The workspace files a quit could not write, each with the reason, in robot order, found
// out without writing anything; none when every one could be saved.
std::vector<UnsavableWorkspaceFile> findUnsavableWorkspaceFiles(const RobotWorkspace& workspace);
