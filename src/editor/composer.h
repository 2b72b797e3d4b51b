// The menu-select composer: builds an instruction code from one-key menu answers on
// screen rows 23 and 24 (and two typed numbers for a jump) and stores it in a cell.
#pragma once

#include "workspace/workspace.h"

struct Session;

// Runs the menus for cell (x, y) of the robot's program, stores the composed code there
// and returns it. There is no way out but composing a code.
InstructionCode composeInstruction(Session& session, int robotNumber, int x, int y);
