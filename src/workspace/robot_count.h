// The max file (ZRVMAX.DAT): one number, read as a single, whose whole part is the robot
// count of the workspace, from 1 to the capacity.
#pragma once

#include "workspace/workspace.h"

class NumberFileReader;
class NumberFileWriter;

struct RobotCount {
  float value = 0;  // as the file holds it, for a message about a count refused
  int count = 0;    // robotCountFromValue(value)
};

// The robot count the value stands for, its whole part, when that lies from 1 to the
// capacity; 0 for any other value, which the program refuses.
int robotCountFromValue(float value);
// Whether n is a robot count a workspace can have.
constexpr bool isRobotCount(int n) { return n >= 1 && n <= RobotCapacity; }

// The first item of the open reader, as a single, and its count; errors of the reader
// pass through. A reader of the checker carries its leniency report.
RobotCount readRobotCount(NumberFileReader& reader);
// The first number of the current folder's max file, as a single.
float readRobotCountValue();
// The max file of the current folder, read and judged.
RobotCount readRobotCount();

// The count as the only line of a max file.
void writeRobotCount(NumberFileWriter& writer, int count);
