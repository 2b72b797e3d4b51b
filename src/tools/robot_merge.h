// The three-way merge of a robot file or a bare program, as git's merge driver does it: the
// common ancestor (base) and the two sides (ours, theirs), merged cell by cell and hardware
// value by hardware value. A value changed on one side only takes that side; changed on
// both to the same value, that value; changed on both differently, it is a conflict and
// keeps ours. Only a file read exactly (every item a whole number in range, nothing after
// the record) takes part: a lenient reading would merge what the user never wrote.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/files/number_file_reader.h"
#include "workspace/hardware_limits.h"
#include "workspace/workspace.h"

// One side of a merge as read: its robot (a bare program's codes with hardware 0), or
// nothing and why the file is no robot.
struct MergeSide {
  std::optional<Robot> robot;
  std::string whyNot;  // "value 3 \"<<<<<<<\" is not a number"
};

// The side of the reader's bytes.
MergeSide readMergeSide(NumberFileReader reader, bool bareProgram);
// The side of the file at path.
MergeSide readMergeSide(const std::string& path, bool bareProgram);

// A place both sides changed, each to a value of its own.
struct MergeConflict {
  int x = 0;  // the cell (x, y); 0 for a hardware value
  int y = 0;
  const HardwareLimit* hardware = nullptr;  // the hardware value, for x 0
  int base = 0;
  int ours = 0;
  int theirs = 0;
};

struct RobotMerge {
  Robot merged;  // ours in each conflicting place
  std::vector<MergeConflict> conflicts;  // the cells row by row, then the hardware in screen order
};

// Merges the programs, and unless programsOnly the hardware too.
RobotMerge mergeRobots(const Robot& base, const Robot& ours, const Robot& theirs,
                       bool programsOnly);

// The conflict in the listing's words:
//   "(2, 4): ours 3 ATTACK (D), theirs 61 IF: <desc>, base 0 BLANK", "armor: ours 110,
//   theirs 120, base 100".
std::string conflictLine(const MergeConflict& conflict);

// What the driver does with three sides: the bytes to put in ours' place (the standard
// layout of the record or the bare program) and the lines to say, or no bytes when a side
// is no robot, with a line for each such side.
struct FileMerge {
  std::optional<std::string> bytes;
  std::vector<std::string> lines;
  bool conflicted = false;  // true for a conflict of any kind: git is to stop
};
FileMerge mergeSides(const MergeSide& base, const MergeSide& ours, const MergeSide& theirs,
                     bool bareProgram);
