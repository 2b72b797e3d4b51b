// The names of the workspace's files and of every file the program writes, in one list.
// The console below knows no names: it is given these (the max file to lock, the names
// whose temporaries are cleared at start).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "console/files/temporary_files.h"

// The robot count of the workspace; read at start, never written by the editor.
inline constexpr const char* MaxFileName = "ZRVMAX.DAT";
// The list of instruction codes the grid editor refers to.
inline constexpr const char* CodeReferenceName = "MOX.TXT";

// The ending of the workspace's files, of a robot program saved under a name, and of a
// bare program.
inline constexpr std::string_view WorkspaceFileEnding = ".DAT";
inline constexpr std::string_view RobotRecordEnding = ".ZRV";
inline constexpr std::string_view BareProgramEnding = ".MOX";

// "ZARVDAT" + n + ".DAT".
std::string workspaceFileName(int robotNumber);
// The max file and the robot files of a workspace of the full capacity: every name whose
// half-done rewrite is completed at start.
std::vector<std::string> allWorkspaceFileNames();

// Every file the program writes: a stale temporary of one of these is the program's to
// remove.
inline constexpr std::array<std::string_view, 3> WrittenFileEndings{
    WorkspaceFileEnding, RobotRecordEnding, BareProgramEnding};
inline constexpr std::array<std::string_view, 1> WrittenWholeFileNames{CodeReferenceName};
inline constexpr WrittenFileNames WrittenFiles{WrittenFileEndings, WrittenWholeFileNames};
