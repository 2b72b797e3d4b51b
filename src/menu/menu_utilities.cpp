// The small menu commands that need no screen of their own: restore the default program,
// the three listings, fill a program with random codes, and the read-only program view.
#include "menu/menu_utilities.h"

#include <cstdint>
#include <string_view>

#include "console/dos/file_listing.h"
#include "console/dos/shell_command.h"
#include "console/terminal/console.h"
#include "editor/program_view.h"
#include "session/robot_prompt.h"
#include "session/session.h"

namespace {

constexpr std::string_view PressAnyKey = "PRESS ANY KEY TO CONTINUE:";

const KeyPanel ListingKeys = anyKeyPanel("FILE LISTING", "back to the menu");

// The whole part of v x 101 for v = state / 2^24, worked out on the state in integers:
// a single cannot hold state x 101 exactly and could round up to the next code.
InstructionCode randomCode(RandomGenerator& random) {
  random.next();
  return static_cast<InstructionCode>((std::uint64_t{random.state()} * 101) >> 24);
}

}  // namespace

void restoreDefaultProgram(Session& session) {
  const int robotNumber = askRobotNumber(session, "WHICH ROBOT");
  session.workspace.robot(robotNumber).program = DefaultProgram;
}

// The listing follows the menu and the "CHOICE" answer; the key that ends it is swallowed
// here, so the menu does not see it.
// A listing broken off with Ctrl+C or Esc goes back to the menu at once.
void listRobotProgramFiles(Session& session) {
  if (runShellCommand(session.console, "DIR *.ZRV /P") == ListingEnd::BrokenOff) return;
  session.console.showKeys(ListingKeys);
  session.console.waitKey();
}

void listBareProgramFiles(Session& session) {
  if (runShellCommand(session.console, "DIR *.MOX /P") == ListingEnd::BrokenOff) return;
  session.console.showKeys(ListingKeys);
  session.console.waitKey();
}

void randomizeProgram(Session& session) {
  const int robotNumber = askRobotNumber(session, "WHICH ROBOT");
  RobotProgram& program = session.workspace.robot(robotNumber).program;
  // Row after row, so the codes come out in reading order.
  for (int y = 1; y <= ProgramRows; ++y) {
    for (int x = 1; x <= ProgramColumns; ++x) program.at(x, y) = randomCode(session.random);
  }
}

void listAllFiles(Session& session) {
  session.console.showKeys(ListingKeys);
  listFiles(session.console);
  session.console.printText(PressAnyKey, Then::NewLine);
  session.console.waitKey();
}

void viewProgram(Session& session) {
  Console& console = session.console;
  // The prompt comes below the menu, so the screen is not cleared before it.
  console.resetTextMode();
  const int robotNumber = askRobotNumber(session, "FOR WHICH ROBOT");
  drawProgramView(console, robotNumber, session.workspace.robot(robotNumber).program);
  console.showKeys(anyKeyPanel("PROGRAM VIEW", "back to the menu"));
  console.printText("", Then::NewLine);
  console.printText("", Then::NewLine);
  console.printText(PressAnyKey, Then::NewLine);
  console.waitKey();
}
