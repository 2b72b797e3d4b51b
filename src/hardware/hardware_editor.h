// Menu choice 5: the hardware settings editor with its weight and heat figures.
#pragma once

#include "workspace/workspace.h"

struct Session;

void editHardware(Session& session);
// Whole numbers from the robot's current values, computed without wrap-around.
int computeWeight(const HardwareSettings& hardware);
int computeHeatDissipation(const HardwareSettings& hardware);
