#include "workspace/robot_records.h"

#include <cmath>
#include <new>

#include "console/number_files.h"
#include "console/write_way.h"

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

void readBareProgram(NumberFileReader& reader, RobotProgram& program) {
  for (int y = 1; y <= ProgramRows; ++y) {
    for (int x = 1; x <= ProgramColumns; ++x) program.at(x, y) = reader.readInteger();
  }
}

float readRobotCountValue() {
  NumberFileReader reader = NumberFileReader::open(MaxFileName);
  const float value = reader.readSingle();
  reader.close();
  return value;
}

int robotCountFromValue(float value) {
  const float whole = std::floor(value);
  if (!(whole >= 1.0f && whole <= static_cast<float>(RobotCapacity))) return 0;
  return static_cast<int>(whole);
}

void loadWorkspace(RobotWorkspace& workspace) {
  const int count = workspace.robotCount;
  for (int n = 1; n <= count; ++n) {
    NumberFileReader reader = NumberFileReader::open(workspaceFileName(n));
    readRobotRecord(reader, workspace.robot(n));
    reader.close();
  }
}

std::vector<ErrorCode> saveEveryWorkspaceFile(const RobotWorkspace& workspace) {
  std::vector<ErrorCode> failures;
  const int count = workspace.robotCount;
  for (int n = 1; n <= count; ++n) {
    try {
      NumberFileWriter writer = NumberFileWriter::open(workspaceFileName(n));
      writeRobotRecord(writer, workspace.robot(n));
      writer.close();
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

std::optional<ErrorCode> findUnsavableWorkspaceFile(const RobotWorkspace& workspace) {
  for (int n = 1; n <= workspace.robotCount; ++n) {
    if (auto refusal = findWriteRefusal(workspaceFileName(n))) return refusal;
  }
  return std::nullopt;
}
