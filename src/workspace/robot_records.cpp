#include "workspace/robot_records.h"

#include <algorithm>
#include <new>
#include <span>
#include <utility>

#include "console/files/file_name_lookup.h"
#include "console/files/folder_syncs.h"
#include "console/files/number_file_reader.h"
#include "console/files/same_content.h"
#include "console/saving/number_file_writer.h"
#include "console/saving/number_lines.h"
#include "console/saving/write_way.h"
#include "workspace/file_names.h"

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

void writeRobotFile(const std::string& fileName, const Robot& robot, VersionKeeper& versions) {
  NumberFileWriter writer = NumberFileWriter::open(fileName, versions, FolderSync::now(), std::nullopt);
  writeRobotRecord(writer, robot);
  writer.close();
}

void loadWorkspace(RobotWorkspace& workspace) {
  const int count = workspace.robotCount;
  for (int n = 1; n <= count; ++n) {
    NumberFileReader reader = NumberFileReader::open(workspaceFileName(n));
    const std::optional<FileAndOwner> file = reader.fileAndOwner();
    workspace.robot(n) = readRobotFile(std::move(reader));
    workspace.asRead[n - 1] = RobotAsRead{workspace.robot(n), file};
  }
}

namespace {

// A workspace file on its way: its robot's number and the writer that holds its content.
struct PendingSave {
  int robot;
  NumberFileWriter writer;
};

// Runs one step of robot n's save; a failure joins the list under n.
template <typename Step>
void tryStep(int n, std::vector<WorkspaceSaveFailure>& failures, Step step) {
  try {
    step();
  } catch (const ErrorCode& failure) {
    failures.push_back({{n}, failure});
  } catch (const std::bad_alloc&) {
    failures.push_back({{n}, ErrorCode(error::OutOfMemory, workspaceFileName(n))});
  }
}

// Whether a quit has anything to write for robot n: a changed robot whose file does not
// hold its record yet, or an unchanged one whose file is gone.
bool quitWritesRobot(const RobotWorkspace& workspace, int n) {
  if (!robotChangedSinceStart(workspace, n)) {
    return !nameIsTaken(workspaceFileName(n), FileAccess::Write);
  }
  return !workspaceFileIsCurrent(workspace, n);
}

}  // namespace

// In two rounds, so that a quit flushes each folder once instead of after every file: first
// every file's new content is collected and its old bytes kept as a version, and the
// versions' folder is flushed; only then is each file replaced (its new content flushed
// before its rename), and the workspace folder flushed once after the last rename. After a
// power loss at any moment each file holds its old bytes or its new ones, and every file
// that holds new ones has its old ones among the versions. A failure of that last flush
// may cost every file renamed before it. The batch is this save's own, handed to each
// writer: nothing else flushes differently while it lives.
std::vector<WorkspaceSaveFailure> saveEveryWorkspaceFile(const RobotWorkspace& workspace,
                                                         VersionKeeper& versions) {
  std::vector<WorkspaceSaveFailure> failures;
  FolderSyncBatch batch;
  std::vector<PendingSave> pending;
  for (int n = 1; n <= workspace.robotCount; ++n) {
    tryStep(n, failures, [&] {
      if (!quitWritesRobot(workspace, n)) return;
      const std::optional<RobotAsRead>& read = workspace.asRead[n - 1];
      NumberFileWriter writer = NumberFileWriter::open(
          workspaceFileName(n), versions, FolderSync::into(batch),
          read ? read->file : std::nullopt);
      writeRobotRecord(writer, workspace.robot(n));
      writer.keepEarlierVersionNow();
      pending.push_back({n, std::move(writer)});
    });
  }
  // The versions' folders: a flush that fails there costs no byte of any robot file (the
  // versions are whole under their names), so it stops nothing and is not told.
  static_cast<void>(batch.flush());
  std::vector<int> saving;
  for (PendingSave& save : pending) {
    tryStep(save.robot, failures, [&] { save.writer.close(); });
    saving.push_back(save.robot);
  }
  // Only the renames of this round are noted for the flush: with none, nothing is.
  for (const FolderSyncFailure& failure : batch.flush()) {
    failures.push_back(
        {saving, ErrorCode(errorCodeFromErrno(failure.errnoValue, FileAccess::Write), failure.file)});
  }
  std::stable_sort(failures.begin(), failures.end(), [](const auto& a, const auto& b) {
    return a.robots.front() < b.robots.front();
  });
  return failures;
}

void saveWorkspace(const RobotWorkspace& workspace, VersionKeeper& versions) {
  const std::vector<WorkspaceSaveFailure> failures = saveEveryWorkspaceFile(workspace, versions);
  if (!failures.empty()) throw failures.front().failure;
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
