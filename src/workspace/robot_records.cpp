#include "workspace/robot_records.h"

#include <new>

#include "console/files/number_files.h"
#include "console/files/write_way.h"

void readRobotRecord(NumberFileReader& reader, Robot& robot) {
  for (int x = 1; x <= ProgramColumns; ++x) {
    for (int y = 1; y <= ProgramRows; ++y) robot.program.at(x, y) = reader.readInteger();
  }
  for (const auto field : RecordHardwareOrder) robot.hardware.*field = reader.readInteger();
}

void writeRobotRecord(NumberFileWriter& writer, const Robot& robot) {
  for (int x = 1; x <= ProgramColumns; ++x) {
    for (int y = 1; y <= ProgramRows; ++y) writer.writeLine({robot.program.at(x, y)});
  }
  for (const auto field : RecordHardwareOrder) writer.writeLine({robot.hardware.*field});
}

Robot readRobotFile(NumberFileReader reader) {
  Robot robot;
  readRobotRecord(reader, robot);
  reader.close();
  return robot;
}

Robot readRobotFile(const std::string& fileName) {
  return readRobotFile(NumberFileReader::open(fileName));
}

void writeRobotFile(const std::string& fileName, const Robot& robot, VersionKeeper* versions) {
  NumberFileWriter writer = NumberFileWriter::open(fileName, versions);
  writeRobotRecord(writer, robot);
  writer.close();
}

void loadWorkspace(RobotWorkspace& workspace) {
  const int count = workspace.robotCount;
  for (int n = 1; n <= count; ++n) workspace.robot(n) = readRobotFile(workspaceFileName(n));
}

std::vector<ErrorCode> saveEveryWorkspaceFile(const RobotWorkspace& workspace,
                                              VersionKeeper* versions) {
  std::vector<ErrorCode> failures;
  const int count = workspace.robotCount;
  for (int n = 1; n <= count; ++n) {
    try {
      writeRobotFile(workspaceFileName(n), workspace.robot(n), versions);
    } catch (const ErrorCode& failure) {
      failures.push_back(failure);
    } catch (const std::bad_alloc&) {
      failures.emplace_back(error::OutOfMemory, workspaceFileName(n));
    }
  }
  return failures;
}

void saveWorkspace(const RobotWorkspace& workspace, VersionKeeper* versions) {
  const std::vector<ErrorCode> failures = saveEveryWorkspaceFile(workspace, versions);
  if (!failures.empty()) throw failures.front();
}

std::optional<ErrorCode> findUnsavableWorkspaceFile(const RobotWorkspace& workspace) {
  for (int n = 1; n <= workspace.robotCount; ++n) {
    if (auto refusal = findWriteRefusal(workspaceFileName(n))) return refusal;
  }
  return std::nullopt;
}
