// The small menu commands: restore (1), the listings (8, 9, 11), randomize (10), view (12).
#pragma once

struct Session;

void restoreDefaultProgram(Session& session);
void listRobotProgramFiles(Session& session);
void listBareProgramFiles(Session& session);
void randomizeProgram(Session& session);
void listAllFiles(Session& session);
void viewProgram(Session& session);
