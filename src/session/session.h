// What lives for the whole run and every command works on.
#pragma once

#include "console/terminal/console.h"
#include "console/text/random_generator.h"
#include "session/edit_history.h"
#include "workspace/workspace.h"

struct VersionKeeper;

struct Session {
  Console& console;
  RobotWorkspace workspace;
  RandomGenerator random;
  // Where the files the commands replace keep their earlier versions (keepingNoVersions()
  // for a session that keeps none).
  VersionKeeper& versions;
  // Every change made to a robot since the start, for the grid editor's undo and redo.
  EditHistory edits{};
};
