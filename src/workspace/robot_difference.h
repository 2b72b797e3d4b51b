// What differs between two robots or two programs, in one line, for the list of a file's
// earlier versions: how many cells, and which hardware values with both figures.
#pragma once

#include <string>

#include "workspace/workspace.h"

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
