// Menu choice 5: the hardware settings editor with its weight and heat figures.
#pragma once

// The weight and heat figures the screen shows: computeWeight, computeHeatDissipation.
#include "workspace/hardware_limits.h"

struct Session;

void editHardware(Session& session);
