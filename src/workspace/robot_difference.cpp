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

int differingCells(const RobotProgram& earlier, const RobotProgram& current) {
  int cells = 0;
  for (int x = 1; x <= ProgramColumns; ++x) {
    for (int y = 1; y <= ProgramRows; ++y) {
      if (earlier.at(x, y) != current.at(x, y)) ++cells;
    }
  }
  return cells;
}

std::string describeRobotDifference(const Robot& earlier, const Robot& current) {
  std::string text;
  if (const int cells = differingCells(earlier.program, current.program); cells > 0) {
    text = cellCount(cells);
  }
  // In the order of the hardware screen.
  for (const HardwareLimit& value : HardwareLimits) {
    const int then = earlier.hardware.*value.field;
    const int now = current.hardware.*value.field;
    if (then == now) continue;
    if (!text.empty()) text += ", ";
    text += std::string(value.name) + " " + std::to_string(then) + " (now " +
            std::to_string(now) + ")";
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
