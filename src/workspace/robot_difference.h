// What differs between two robots or two programs: each cell and hardware value that
// differs, and the same in one line for the list of a file's earlier versions (how many
// cells, and which hardware values with both figures).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/files/file_history.h"
#include "workspace/hardware_limits.h"
#include "workspace/workspace.h"

struct CellChange {
  int x = 0;
  int y = 0;
  InstructionCode earlier = 0;
  InstructionCode current = 0;
};

// The cells whose codes differ, row by row from the top left, as a listing reads them.
std::vector<CellChange> changedCells(const RobotProgram& earlier, const RobotProgram& current);

struct HardwareChange {
  const HardwareLimit* value = nullptr;  // its name and field
  int earlier = 0;
  int current = 0;
};

// The hardware values that differ, in the order of the hardware screen.
std::vector<HardwareChange> changedHardware(const HardwareSettings& earlier,
                                            const HardwareSettings& current);

// The cells whose codes differ.
int differingCells(const RobotProgram& earlier, const RobotProgram& current);

// "12 cells differ, armor 80 (now 100), heat sinks 2 (now 3)"; "same robot" when nothing differs.
std::string describeRobotDifference(const Robot& earlier, const Robot& current);

// "12 cells differ"; "same program" when nothing differs.
std::string describeProgramDifference(const RobotProgram& earlier, const RobotProgram& current);

// A file read once for every comparison with it: its bytes up to the largest record, and
// the robot they hold (a bare program's codes, with no hardware, when bareProgram).
struct RobotFileRead {
  // Why there is nothing to compare with at all ("the file itself is gone"); empty when
  // the file was read.
  std::string missing;
  VersionSizedBytes bytes;
  std::optional<Robot> robot;
  std::string unreadable;  // why no robot came of the bytes: "error 62, input past end of file"
};

// The robot of bytes read already, named name in errors.
RobotFileRead robotOfBytes(const std::string& name, VersionSizedBytes bytes, bool bareProgram);

// The file as it is now: read once, up to the largest record, and its robot; a file larger
// than that is summed up from its size and the robot read from its start, not read to its
// end.
RobotFileRead readCurrentRobotFile(const std::string& name, bool bareProgram);

// The line for an earlier version against the file as it is now: for a robot record (a
// bare program when bareProgram) the cells and hardware values that differ; for bytes
// that are no such file, their count. A file that cannot be read is said so, with its
// error code.
std::string describeFileDifference(const RobotFileRead& earlier, const RobotFileRead& current,
                                   bool bareProgram);

// The same for the files at two paths, each read here: for one comparison alone.
std::string describeFileDifference(const std::string& earlierPath, const std::string& currentPath,
                                   bool bareProgram);
