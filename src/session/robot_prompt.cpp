/*
 * Shows the valid robot numbers as a key hint, then repeats the prompt until a whole number among
 * them is typed.
 */
#include "session/robot_prompt.h"

#include <cmath>
#include <string>

#include "session/session.h"

int askRobotNumber(Session& session, std::string_view prompt) {
  const int count = session.workspace.robotCount;
  // One robot gives "1", four give "1-4".
  const std::string numbers = count == 1 ? "1" : "1-" + std::to_string(count);
  session.console.showKeys(KeyPanel{"ROBOT NUMBER", {{numbers + " Enter", "that robot"}}});
  for (;;) {
    const float answer = session.console.inputNumber(prompt);
    if (answer == std::trunc(answer) && answer >= 1 && answer <= session.workspace.robotCount) {
      return static_cast<int>(answer);
    }
  }
}
