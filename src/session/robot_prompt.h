// The robot-number prompt that every robot command asks first.
#pragma once

#include <string_view>

struct Session;

// Asks until a whole number from 1 to the robot count is typed; no way out but that.
int askRobotNumber(Session& session, std::string_view prompt);
