/*
 * Repeats the prompt until the typed answer is a whole number from 1 to the robot count.
 */
#include "menu/robot_prompt.h"

#include <cmath>

#include "menu/session.h"

int askRobotNumber(Session& session, std::string_view prompt) {
  for (;;) {
    const float answer = session.console.inputNumber(prompt);
    if (answer == std::trunc(answer) && answer >= 1 && answer <= session.workspace.robotCount) {
      return static_cast<int>(answer);
    }
  }
}
