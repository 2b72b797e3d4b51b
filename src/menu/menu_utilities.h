// The small menu commands: restore (1), the listings (8, 9, 11), randomize (10), view (12).
#pragma once

class Console;
struct RobotProgram;
struct Session;

void restoreDefaultProgram(Session& session);
void listRobotProgramFiles(Session& session);
void listBareProgramFiles(Session& session);
void randomizeProgram(Session& session);
void listAllFiles(Session& session);
void viewProgram(Session& session);

// The view's heading and grid: rows 2, 4, ..., 18, one number every 4 columns, each
// column printed after the one to its left. The cursor ends on row 19.
void drawProgramView(Console& console, int robotNumber, const RobotProgram& program);
