// One-line differences between robots, programs and the files that hold them.
#include "workspace/robot_difference.h"

#include <optional>

#include "console/files/file_history.h"
#include "console/files/file_name_lookup.h"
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

// The robot of a record, or the program of a bare program with no hardware.
Robot readRobotOrProgram(NumberFileReader reader, bool bareProgram) {
  // The hardware stays as Robot initialises it, since the file holds none, so comparing two such
  // robots rests on their programs.
  if (!bareProgram) return readRobotFile(std::move(reader));
  Robot robot;
  robot.program = readBareProgramFile(std::move(reader));
  return robot;
}

// Turns an ErrorCode met while reading into text: afterwards either robot is set or unreadable
// says why not. The caller can then still describe the file by its size.
void readRobotInto(RobotFileRead& read, NumberFileReader reader, bool bareProgram) {
  try {
    read.robot = readRobotOrProgram(std::move(reader), bareProgram);
  } catch (const ErrorCode& failure) {
    read.unreadable = errorText(failure);
  }
}

// Sizes of 900 and 880 give "900 bytes (now 880)".
std::string byteCounts(const VersionSizedBytes& earlier, const VersionSizedBytes& current) {
  return std::to_string(earlier.size) + " bytes (now " + std::to_string(current.size) + ")";
}

}  // namespace

// The changes come out in reading order, row by row, with x and y counted from 1 as in the grid.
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

// Walks the limits table, so the changes come in the order of the hardware screen and a value
// added to the table is compared as well.
std::vector<HardwareChange> changedHardware(const HardwareSettings& earlier,
                                            const HardwareSettings& current) {
  std::vector<HardwareChange> changes;
  for (const HardwareLimit& value : HardwareLimits) {
    if (earlier.*value.field != current.*value.field) {
      // The change keeps the address of the table entry itself, which lives for the whole run. The
      // loop variable must stay a reference: a copy would leave the pointer dangling.
      changes.push_back({&value, earlier.*value.field, current.*value.field});
    }
  }
  return changes;
}

int differingCells(const RobotProgram& earlier, const RobotProgram& current) {
  return static_cast<int>(changedCells(earlier, current).size());
}

// Cells come first, then each changed hardware value, joined by commas: three changed codes and
// armor raised from 50 to 80 give "3 cells differ, armor 50 (now 80)".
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

RobotFileRead robotOfBytes(const std::string& name, VersionSizedBytes bytes, bool bareProgram) {
  RobotFileRead read;
  // The argument is moved from here, so the lines below look only at read.bytes.
  read.bytes = std::move(bytes);
  if (read.bytes.bytes) {
    readRobotInto(read, NumberFileReader::openBytes(name, *read.bytes.bytes), bareProgram);
  } else {
    // Without the contents there is nothing to parse, but the size is still there for byteCounts.
    read.unreadable = "larger than any robot file";
  }
  return read;
}

// Failures are returned in the result, not thrown: missing when the file could not be found or
// read at all, unreadable when its contents do not make a robot.
RobotFileRead readCurrentRobotFile(const std::string& name, bool bareProgram) {
  RobotFileRead read;
  std::string found;
  try {
    found = resolveFileName(name);
    read.bytes = readVersionSizedBytes(found, LargestRecordBytes);
  } catch (const ErrorCode& failure) {
    // Only a file that is not there counts as gone; another failure keeps its code and meaning in
    // the text.
    read.missing = failure.code() == error::FileNotFound
                       ? "the file itself is gone"
                       : "the file cannot be read (" + errorText(failure) + ")";
    return read;
  }
  if (read.bytes.bytes) {
    readRobotInto(read, NumberFileReader::openBytes(found, *read.bytes.bytes), bareProgram);
  } else {
    // The reader refuses a huge item at once, and reads no further than the robot.
    try {
      // The file is opened while the argument is built, before readRobotInto enters its own try
      // block, so a failure to open needs the catch below.
      readRobotInto(read, NumberFileReader::open(found), bareProgram);
    } catch (const ErrorCode& failure) {
      read.unreadable = errorText(failure);
    }
  }
  return read;
}

// The checks run from the least known to the most: no current file, identical bytes, a side that
// cannot be parsed, and last the robots themselves. The later steps dereference both robots, so
// they must stay behind the two checks for an empty one.
std::string describeFileDifference(const RobotFileRead& earlier, const RobotFileRead& current,
                                   bool bareProgram) {
  if (!current.missing.empty()) return current.missing;
  const VersionSizedBytes& earlierBytes = earlier.bytes;
  const VersionSizedBytes& currentBytes = current.bytes;
  const bool bothRead = earlierBytes.bytes && currentBytes.bytes;
  // Comes before the robot checks, so two identical files that cannot be parsed still count as the
  // same.
  if (bothRead && *earlierBytes.bytes == *currentBytes.bytes) return "the same bytes as the file";
  // When neither side can be parsed, only the reason of the earlier one is told.
  if (!earlier.robot) {
    return byteCounts(earlierBytes, currentBytes) + ", not readable (" + earlier.unreadable + ")";
  }
  if (!current.robot) {
    return byteCounts(earlierBytes, currentBytes) + ", the file is not readable (" +
           current.unreadable + ")";
  }
  const std::string text = bareProgram
                               ? describeProgramDifference(earlier.robot->program, current.robot->program)
                               : describeRobotDifference(*earlier.robot, *current.robot);
  // Equal numbers in other bytes: other line ends, blanks or number forms, or what follows
  // the record of a huge file.
  if (*earlier.robot == *current.robot && (bothRead || earlierBytes.size != currentBytes.size)) {
    // If both contents are at hand they must differ here, as equal ones returned above; otherwise
    // only unequal sizes prove it. The result reads "same robot, other bytes".
    return text + ", other bytes";
  }
  return text;
}

std::string describeFileDifference(const std::string& earlierPath, const std::string& currentPath,
                                   bool bareProgram) {
  VersionSizedBytes earlierBytes;
  try {
    earlierBytes = readVersionSizedBytes(earlierPath, LargestRecordBytes);
  } catch (const ErrorCode& failure) {
    // Only the earlier file's failure is caught here, and it ends the comparison before the
    // current file is looked at. readCurrentRobotFile reports its own failures in its result.
    return "cannot be read (" + errorText(failure) + ")";
  }
  return describeFileDifference(robotOfBytes(earlierPath, std::move(earlierBytes), bareProgram),
                                readCurrentRobotFile(currentPath, bareProgram), bareProgram);
}
