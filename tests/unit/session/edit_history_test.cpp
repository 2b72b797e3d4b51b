// The undo history: steps undone and redone in order down to the robot read at the start,
// a new change dropping what was undone, and a command's steps for the robots it changed.
#include "session/edit_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

Robot robotWithCell(InstructionCode code) {
  Robot robot;
  robot.program.at(3, 4) = code;
  return robot;
}

enum class Act { Record, Undo, Redo };

struct HistoryAction {
  Act kind;
  InstructionCode code;  // Record: the new code of cell (3, 4)
  // The step undone or redone ("" for none), and the code of the robot afterwards.
  std::string what;
  InstructionCode after;
};

TEST(EditHistory, UndoAndRedoWalkTheStepsAndANewChangeDropsTheUndone) {
  using enum Act;
  const std::vector<HistoryAction> actions = {
      {Undo, 0, "", 0},        // nothing to undo at the start
      {Record, 1, "", 1},      {Record, 2, "", 2},   {Record, 2, "", 2},  // no change: no step
      {Undo, 0, "to 2", 1},    {Undo, 0, "to 1", 0}, {Undo, 0, "", 0},
      {Redo, 0, "to 1", 1},    {Record, 7, "", 7},                        // drops "to 2"
      {Redo, 0, "", 7},        {Undo, 0, "to 7", 1}, {Redo, 0, "to 7", 7},
  };
  RobotEditHistory history;
  Robot robot = robotWithCell(0);
  for (std::size_t i = 0; i < actions.size(); ++i) {
    const HistoryAction& action = actions[i];
    SCOPED_TRACE("action " + std::to_string(i));
    const EditStep* step = nullptr;
    switch (action.kind) {
      case Record: {
        const Robot before = robot;
        robot = robotWithCell(action.code);
        recordEdit(history, before, robot, "to " + std::to_string(action.code));
        break;
      }
      case Undo: step = undoEdit(history, robot); break;
      case Redo: step = redoEdit(history, robot); break;
    }
    EXPECT_EQ(step == nullptr ? "" : step->what, action.what);
    EXPECT_EQ(robot, robotWithCell(action.after));
  }
}

TEST(EditHistory, ACommandIsOneStepForEachRobotItChanged) {
  RobotWorkspace before;
  before.robotCount = 3;
  RobotWorkspace after = before;
  after.robot(1).hardware.armor = 50;
  after.robot(1).program.at(1, 1) = 9;
  after.robot(3).program = DefaultProgram;
  EditHistory history;
  recordCommand(history, before, after, "RANDOMIZE A PROGRAM");
  EXPECT_EQ(history.of(1).steps.size(), 1u);
  EXPECT_TRUE(history.of(2).steps.empty());
  ASSERT_EQ(history.of(3).steps.size(), 1u);
  EXPECT_EQ(history.of(3).steps[0].what, "RANDOMIZE A PROGRAM");

  Robot& robot = after.robot(1);
  ASSERT_NE(undoEdit(history.of(1), robot), nullptr);
  EXPECT_EQ(robot, before.robot(1));
}

}  // namespace
