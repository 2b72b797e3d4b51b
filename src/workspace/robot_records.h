// The robot record of 149 numbers (144 cells column by column, then explosives, chassis
// type, weapon type, heat sinks, armor) and the workspace files that hold one each.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/error_code.h"
#include "workspace/workspace.h"

class NumberFileReader;
class NumberFileWriter;

inline constexpr const char* MaxFileName = "ZRVMAX.DAT";
// "ZARVDAT" + n + ".DAT".
std::string workspaceFileName(int robotNumber);
// The max file and the robot files of a workspace of the full capacity: every name whose
// half-done rewrite is completed at start.
std::vector<std::string> allWorkspaceFileNames();

// Reads 149 items into robot. Errors of the reader pass through (62 short file, 6 range).
void readRobotRecord(NumberFileReader& reader, Robot& robot);
// Writes the 149 values, one per line.
void writeRobotRecord(NumberFileWriter& writer, const Robot& robot);

// The first number of the max file, as a single.
float readRobotCountValue();
// The robot count the value stands for, its whole part, when that lies from 1 to the
// capacity; 0 for any other value, which the program refuses.
int robotCountFromValue(float value);

// Reads robots 1 to workspace.robotCount from their workspace files.
void loadWorkspace(RobotWorkspace& workspace);
// Writes robots 1 to workspace.robotCount to their workspace files, one after another;
// each file is replaced whole or not at all. A file that fails leaves the others to be
// written still: the failures come back in order (an allocation failure is error 7).
std::vector<ErrorCode> saveEveryWorkspaceFile(const RobotWorkspace& workspace);
// The same, raising the first failure once every file has been tried.
void saveWorkspace(const RobotWorkspace& workspace);
// The first workspace file a quit could not write, with the reason, found out without
// writing anything; nothing when every one could be saved.
std::optional<ErrorCode> findUnsavableWorkspaceFile(const RobotWorkspace& workspace);
