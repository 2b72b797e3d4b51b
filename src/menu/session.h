// What lives for the whole run and every command works on.
#pragma once

#include "console/terminal/console.h"
#include "console/text/random_generator.h"
#include "workspace/workspace.h"

struct Session {
  Console& console;
  RobotWorkspace workspace;
  RandomGenerator random;
};
