// The undo history's rules: a new step drops the undone ones, undo and redo walk the steps.
#include "session/edit_history.h"

#include <utility>

void recordEdit(RobotEditHistory& history, const Robot& before, const Robot& after,
                std::string what) {
  if (before == after) return;
  // With five steps and done at 3, the two undone steps go before the new one is added, so done
  // can again equal the number of steps.
  history.steps.resize(history.done);
  history.steps.push_back(EditStep{before, after, std::move(what)});
  history.done = history.steps.size();
}

void recordCommand(EditHistory& history, const RobotWorkspace& before,
                   const RobotWorkspace& after, const std::string& what) {
  // Each robot has its own history, so one command may add a step to several.
  for (int n = 1; n <= after.robotCount; ++n) {
    recordEdit(history.of(n), before.robot(n), after.robot(n), what);
  }
}

const EditStep* undoEdit(RobotEditHistory& history, Robot& robot) {
  if (history.done == 0) return nullptr;
  // The count drops first: from 3 it becomes 2 and steps[2] is undone. The returned pointer holds
  // only until the steps next change.
  const EditStep& step = history.steps[--history.done];
  robot = step.before;
  return &step;
}

const EditStep* redoEdit(RobotEditHistory& history, Robot& robot) {
  if (history.done == history.steps.size()) return nullptr;
  const EditStep& step = history.steps[history.done++];
  robot = step.after;
  return &step;
}
