// What differs between two robots or two programs: each cell and hardware value that
// differs, and the same in one line for the list of a file's earlier versions (how many
// cells, and which hardware values with both figures).
#pragma once

#include <string>
#include <vector>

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

// The line for an earlier version at earlierPath against the file at currentPath: for a
// robot record (a bare program when bareProgram) the cells and hardware values that
// differ; for bytes that are no such file, their count. A file that cannot be read is
// said so, with its error code.
std::string describeFileDifference(const std::string& earlierPath, const std::string& currentPath,
                                   bool bareProgram);
