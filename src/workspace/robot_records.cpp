#include "workspace/robot_records.h"

#include <new>
#include <span>
#include <utility>

#include "console/files/number_files.h"
#include "console/files/number_lines.h"
#include "console/files/same_content.h"
#include "console/files/write_way.h"

void readRobotRecord(NumberFileReader& reader, Robot& robot) {
  for (int x = 1; x <= ProgramColumns; ++x) {
    for (int y = 1; y <= ProgramRows; ++y) robot.program.at(x, y) = reader.readInteger();
  }
  for (const auto field : RecordHardwareOrder) robot.hardware.*field = reader.readInteger();
}

void writeRobotRecord(NumberFileWriter& writer, const Robot& robot) {
  writer.writeBytes(robotRecordText(robot));
}

std::string robotRecordText(const Robot& robot) {
  std::string text;
  const auto line = [&](std::int16_t value) { appendNumberLine(text, std::span(&value, 1)); };
  for (int x = 1; x <= ProgramColumns; ++x) {
    for (int y = 1; y <= ProgramRows; ++y) line(robot.program.at(x, y));
  }
  for (const auto field : RecordHardwareOrder) line(robot.hardware.*field);
  return text;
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

void writeRobotFile(const std::string& fileName, const Robot& robot) {
  NumberFileWriter writer = NumberFileWriter::open(fileName);
  writeRobotRecord(writer, robot);
  writer.close();
}

void loadWorkspace(RobotWorkspace& workspace) {
  const int count = workspace.robotCount;
  for (int n = 1; n <= count; ++n) workspace.robot(n) = readRobotFile(workspaceFileName(n));
}

std::vector<ErrorCode> saveEveryWorkspaceFile(const RobotWorkspace& workspace) {
  std::vector<ErrorCode> failures;
  const int count = workspace.robotCount;
  for (int n = 1; n <= count; ++n) {
    try {
      if (workspaceFileIsCurrent(workspace, n)) continue;
      writeRobotFile(workspaceFileName(n), workspace.robot(n));
    } catch (const ErrorCode& failure) {
      failures.push_back(failure);
    } catch (const std::bad_alloc&) {
      failures.emplace_back(error::OutOfMemory, workspaceFileName(n));
    }
  }
  return failures;
}

void saveWorkspace(const RobotWorkspace& workspace) {
  const std::vector<ErrorCode> failures = saveEveryWorkspaceFile(workspace);
  if (!failures.empty()) throw failures.front();
}

bool workspaceFileIsCurrent(const RobotWorkspace& workspace, int n) {
  return fileHoldsBytes(workspaceFileName(n), robotRecordText(workspace.robot(n)));
}

std::vector<UnsavableWorkspaceFile> findUnsavableWorkspaceFiles(const RobotWorkspace& workspace) {
  std::vector<UnsavableWorkspaceFile> unsavable;
  for (int n = 1; n <= workspace.robotCount; ++n) {
    if (auto refusal = findWriteRefusal(workspaceFileName(n))) {
      unsavable.push_back({n, std::move(*refusal)});
    }
  }
  return unsavable;
}
