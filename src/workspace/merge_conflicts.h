// The marks git leaves in a file that two branches changed in neighbouring lines: a line
// of seven '<', the one side, a line of seven '=', the other side, a line of seven '>'.
// A robot file that holds them reads as a shifted robot, and a save over it would lose the
// other side: the programs name such a file instead of taking it for a robot.
#pragma once

#include <string>
#include <string_view>

// What the tools say of such a file, after its name.
inline constexpr const char* MergeConflictWords =
    "holds a merge conflict (lines <<<<<<<, ======= and >>>>>>>): resolve it before the "
    "editor reads it";

// Whether text holds a start mark, a middle mark after it and an end mark after that, each
// at the start of its line.
bool holdsMergeConflict(std::string_view text);

// Whether the data file of that name (in any letter case) holds a merge conflict; false
// for a file that cannot be read, which its reader says.
bool fileHoldsMergeConflict(const std::string& name);
