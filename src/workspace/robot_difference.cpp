// One-line differences between robots, programs and the files that hold them.
#include "workspace/robot_difference.h"

#include <cstdint>
#include <optional>

#include "console/error_code.h"
#include "console/file_history.h"
#include "console/number_files.h"
#include "workspace/robot_records.h"

namespace {

std::string cellCount(int cells) {
  return std::to_string(cells) + (cells == 1 ? " cell differs" : " cells differ");
}

std::string errorText(const ErrorCode& failure) {
  return "error " + std::to_string(failure.code()) + ", " +
         std::string(errorMeaning(failure.code()));
}

// The robot of a record file, or the standard hardware with the program of a bare program
// file; the reader's error when the file is neither.
Robot readRobotOrProgram(const std::string& path, bool bareProgram) {
  NumberFileReader reader = NumberFileReader::open(path);
  Robot robot;
  if (bareProgram) {
    for (int y = 1; y <= ProgramRows; ++y) {
      for (int x = 1; x <= ProgramColumns; ++x) robot.program.at(x, y) = reader.readInteger();
    }
  } else {
    readRobotRecord(reader, robot);
  }
  reader.close();
  return robot;
}

std::string byteCounts(const std::string& earlier, const std::string& current) {
  return std::to_string(earlier.size()) + " bytes (now " + std::to_string(current.size()) + ")";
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
  struct Value {
    const char* name;
    std::int16_t HardwareSettings::*field;
  };
  // In the order of the hardware screen.
  constexpr Value Values[] = {
      {"chassis type", &HardwareSettings::chassisType},
      {"weapon type", &HardwareSettings::weaponType},
      {"heat sinks", &HardwareSettings::heatSinks},
      {"explosives", &HardwareSettings::explosives},
      {"armor", &HardwareSettings::armor},
  };
  std::string text;
  if (const int cells = differingCells(earlier.program, current.program); cells > 0) {
    text = cellCount(cells);
  }
  for (const Value& value : Values) {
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
  std::string earlierBytes;
  std::string currentBytes;
  try {
    earlierBytes = readFileBytes(earlierPath);
  } catch (const ErrorCode& failure) {
    return "cannot be read (" + errorText(failure) + ")";
  }
  try {
    currentBytes = readFileBytes(resolveFileName(currentPath));
  } catch (const ErrorCode& failure) {
    if (failure.code() == error::FileNotFound) return "the file itself is gone";
    return "the file cannot be read (" + errorText(failure) + ")";
  }
  if (earlierBytes == currentBytes) return "the same bytes as the file";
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
  // Equal numbers in other bytes: other line ends, blanks or number forms.
  if (earlier == current) return text + ", other bytes";
  return text;
}
