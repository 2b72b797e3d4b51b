// Menu choices 2, 3, 6 and 7: one robot to and from a named robot program file (.ZRV)
// or bare program file (.MOX).
#pragma once

struct Session;

void loadRobotProgram(Session& session);
void saveRobotProgram(Session& session);
void importBareProgram(Session& session);
void exportBareProgram(Session& session);
