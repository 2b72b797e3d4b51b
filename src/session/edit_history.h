// The undo history of a run: every change made to a robot since the workspace was read,
// one step each, so that the grid editor can take the robot back step by step to what
// was read at the start and forward again. Plain data and rules, nothing drawn.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "workspace/workspace.h"

// One change to one robot: the robot before and after it, and what it was in the words
// the grid editor shows ("CODE 3 AT (2, 1)", "RANDOMIZE A PROGRAM").
struct EditStep {
  Robot before;
  Robot after;
  std::string what;
};

// The steps of one robot, oldest first. The first `done` steps are in the robot; those
// after them were undone and can be redone until the next new change drops them.
struct RobotEditHistory {
  std::vector<EditStep> steps;
  std::size_t done = 0;
};

struct EditHistory {
  // robots[n - 1] for robot n.
  std::array<RobotEditHistory, RobotCapacity> robots{};

  RobotEditHistory& of(int robotNumber) { return robots[robotNumber - 1]; }
};

// Adds the change from before to after as the newest step and forgets what was undone.
// A change that changed nothing is no step.
void recordEdit(RobotEditHistory& history, const Robot& before, const Robot& after,
                std::string what);

// Records, for every robot the command changed from before to after, one step named what.
void recordCommand(EditHistory& history, const RobotWorkspace& before,
                   const RobotWorkspace& after, const std::string& what);

// Puts the robot back as it was before the newest step still done and returns that step;
// nullptr, and the robot untouched, when nothing is left to undo.
const EditStep* undoEdit(RobotEditHistory& history, Robot& robot);
// Does the oldest undone step again and returns it; nullptr when nothing was undone.
const EditStep* redoEdit(RobotEditHistory& history, Robot& robot);
