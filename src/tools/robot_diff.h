// Two robots side by side for zozizavi-print --diff and zozizavi-history --diff: both files
// read as the editor reads them, the lines of what differs on standard output, and an exit
// status as diff(1) gives one.
#pragma once

#include <string>
#include <string_view>

// One of the two files compared.
struct DiffSide {
  std::string path;          // the file, in any letter case; empty for standard input
  bool bareProgram = false;  // a program alone: then only the programs are compared
  std::string shown;         // how a message names it; empty for the name the reader found
  // The side's bytes when they were read already (a version, read once it was found to be
  // the user's own); path then only names it.
  const std::string* bytes = nullptr;
};

enum DiffStatus { SameRobots = 0, DifferentRobots = 1, DiffTrouble = 2 };

// Prints the lines of robotDifferenceLines, nothing for equal robots. A side that cannot
// be read is named on standard error after "program: ", with the editor's error code and
// its meaning, and nothing is compared.
DiffStatus printRobotDifference(std::string_view program, const DiffSide& earlier,
                                const DiffSide& current);
