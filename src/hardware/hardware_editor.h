// Menu choice 5: the hardware settings editor with its weight and heat figures.
#pragma once

struct Session;

void editHardware(Session& session);
