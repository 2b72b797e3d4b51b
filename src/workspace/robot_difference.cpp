// One-line differences between robots, programs and the files that hold them.
#include "workspace/robot_difference.h"

#include <optional>

#include "console/files/file_history.h"
#include "console/files/number_files.h"
#include "console/text/error_code.h"
#include "workspace/bare_programs.h"
#include "workspace/hardware_limits.h"
#include "workspace/robot_records.h"

namespace {

std::string cellCount(int cells) {
  return std::to_string(cells) + (cells == 1 ? " cell differs" : " cells differ");
}

std::string errorText(const ErrorCode& failure) {
  return "error " + std::to_string(failure.code()) + ", " +
         std::string(errorMeaning(failure.code()));
}

// The robot of a record file, or the program of a bare program file with no hardware; the
// reader's error when the file is neither.
Robot readRobotOrProgram(const std::string& path, bool bareProgram) {
  if (!bareProgram) return readRobotFile(path);
  Robot robot;
  robot.program = readBareProgramFile(path);
  return robot;
}

std::string byteCounts(const VersionSizedBytes& earlier, const VersionSizedBytes& current) {
  return std::to_string(earlier.size) + " bytes (now " + std::to_string(current.size) + ")";
}

}  // namespace

std::vector<CellChange> changedCells(const RobotProgram& earlier, const RobotProgram& current) {
  std::vector<CellChange> changes;
  for (int y = 1; y <= ProgramRows; ++y) {
    for (int x = 1; x <= ProgramColumns; ++x) {
      if (earlier.at(x, y) != current.at(x, y)) {
        changes.push_back({x, y, earlier.at(x, y), current.at(x, y)});
      }
    }
  }
  return changes;
}

std::vector<HardwareChange> changedHardware(const HardwareSettings& earlier,
                                            const HardwareSettings& current) {
  std::vector<HardwareChange> changes;
  for (const HardwareLimit& value : HardwareLimits) {
    if (earlier.*value.field != current.*value.field) {
      changes.push_back({&value, earlier.*value.field, current.*value.field});
    }
  }
  return changes;
}

int differingCells(const RobotProgram& earlier, const RobotProgram& current) {
  return static_cast<int>(changedCells(earlier, current).size());
}

std::string describeRobotDifference(const Robot& earlier, const Robot& current) {
  std::string text;
  if (const int cells = differingCells(earlier.program, current.program); cells > 0) {
    text = cellCount(cells);
  }
  for (const HardwareChange& change : changedHardware(earlier.hardware, current.hardware)) {
    if (!text.empty()) text += ", ";
    text += std::string(change.value->name) + " " + std::to_string(change.earlier) + " (now " +
            std::to_string(change.current) + ")";
  }
  return text.empty() ? "same robot" : text;
}

std::string describeProgramDifference(const RobotProgram& earlier, const RobotProgram& current) {
  const int cells = differingCells(earlier, current);
  return cells == 0 ? "same program" : cellCount(cells);
}

std::string describeFileDifference(const std::string& earlierPath, const std::string& currentPath,
                                   bool bareProgram) {
  // Up to the largest record only: a huge file is summed up from its size and the robot
  // read (which refuses a huge item at once), not read to its end.
  VersionSizedBytes earlierBytes;
  VersionSizedBytes currentBytes;
  try {
    earlierBytes = readVersionSizedBytes(earlierPath);
  } catch (const ErrorCode& failure) {
    return "cannot be read (" + errorText(failure) + ")";
  }
  try {
    currentBytes = readVersionSizedBytes(resolveFileName(currentPath));
  } catch (const ErrorCode& failure) {
    if (failure.code() == error::FileNotFound) return "the file itself is gone";
    return "the file cannot be read (" + errorText(failure) + ")";
  }
  const bool bothRead = earlierBytes.bytes && currentBytes.bytes;
  if (bothRead && *earlierBytes.bytes == *currentBytes.bytes) return "the same bytes as the file";
  Robot earlier;
  Robot current;
  try {
    earlier = readRobotOrProgram(earlierPath, bareProgram);
  } catch (const ErrorCode& failure) {
    return byteCounts(earlierBytes, currentBytes) + ", not readable (" + errorText(failure) + ")";
  }
  try {
    current = readRobotOrProgram(currentPath, bareProgram);
  } catch (const ErrorCode& failure) {
    return byteCounts(earlierBytes, currentBytes) + ", the file is not readable (" +
           errorText(failure) + ")";
  }
  const std::string text = bareProgram ? describeProgramDifference(earlier.program, current.program)
                                       : describeRobotDifference(earlier, current);
  // Equal numbers in other bytes: other line ends, blanks or number forms, or what follows
  // the record of a huge file.
  if (earlier == current && (bothRead || earlierBytes.size != currentBytes.size)) {
    return text + ", other bytes";
  }
  return text;
}
