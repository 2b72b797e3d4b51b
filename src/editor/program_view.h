// The read-only program view of menu choice 12, which zozizavi-print prints too: drawn on
// the console alone, without a session.
#pragma once

class Console;
struct RobotProgram;

// The view's heading and grid: rows 2, 4, ..., 18, one number every 4 columns, each
// column printed after the one to its left. The cursor ends on row 19.
void drawProgramView(Console& console, int robotNumber, const RobotProgram& program);
