#include "menu/main_menu.h"

#include <cmath>
#include <iterator>

#include "console/console.h"
#include "console/error_code.h"
#include "console/new_files.h"
#include "console/number_files.h"
#include "editor/grid_editor.h"
#include "exchange/file_commands.h"
#include "hardware/hardware_editor.h"
#include "menu/menu_utilities.h"
#include "menu/session.h"
#include "workspace/robot_records.h"

namespace {

constexpr const char* MenuTitle = "Zarv program editor menu:";

void quitEditor(Session& session) { saveWorkspace(session.workspace); }

struct MenuChoice {
  const char* line;
  void (*command)(Session&);
};

constexpr MenuChoice MenuChoices[] = {
    {"  1-Restore default program to a robot", restoreDefaultProgram},
    {"  2-LOAD robot program", loadRobotProgram},
    {"  3-SAVE robot program", saveRobotProgram},
    {"  4-EDIT a program", editProgram},
    {"  5-Edit robot hardware", editHardware},
    {"  6-IMPORT a MOX program", importBareProgram},
    {"  7-Save as a MOX program", exportBareProgram},
    {"  8-List ZRV's on disk", listRobotProgramFiles},
    {"  9-List MOX's on disk", listBareProgramFiles},
    {" 10-Randomize a program", randomizeProgram},
    {" 11-List all disk files", listAllFiles},
    {" 12-View program", viewProgram},
    {" 13-QUIT back to main menu", quitEditor},
};
constexpr int ChoiceCount = static_cast<int>(std::size(MenuChoices));

// The menu's keys: a choice typed at the prompt, and the last one, which quits.
KeyPanel menuKeyPanel() {
  const std::string quit = std::to_string(ChoiceCount);
  return KeyPanel{"MAIN MENU", {{"1-" + quit + " Enter", "run that choice"},
                                {quit + " Enter", "save all and end"}}};
}

// Draws the menu and asks until a whole number from 1 to 13 is typed.
int askMenuChoice(Console& console) {
  console.showKeys(menuKeyPanel());
  for (;;) {
    console.clearScreen();
    console.resetTextMode();
    console.printText(MenuTitle, Then::NewLine);
    for (const MenuChoice& choice : MenuChoices) console.printText(choice.line, Then::NewLine);
    const float answer = console.inputNumber("CHOICE");
    if (answer == std::trunc(answer) && answer >= 1 && answer <= ChoiceCount) {
      return static_cast<int>(answer);
    }
  }
}

void showErrorLines(Console& console, const ErrorCode& failure) {
  console.beep();
  console.printText("AN ERROR OCCURRED.", Then::NewLine);
  console.printText("ERROR CODE:", Then::Stay);
  console.printNumber(failure.code(), Then::NewLine);
}

// Where the trap ends the run: it pauses like a PC program about to exit, and the exit
// status and the message on standard error say what went wrong.
RunOutcome errorTrap(Console& console, const ErrorCode& failure) {
  KeyPanel keys = anyKeyPanel("ERROR", "end now");
  keys.lines.push_back({"", "It ends by itself in 10 s."});
  console.showKeys(keys);
  showErrorLines(console, failure);
  console.printText("EXITING PROGRAM...", Then::NewLine);
  console.pause(10);
  std::string message = "error " + std::to_string(failure.code()) + " (" +
                        std::string(errorMeaning(failure.code())) + ")";
  if (!failure.file().empty()) message += ": " + failure.file();
  return RunOutcome{1, message};
}

// Inside the session a failure costs only the command that met it: the user reads the
// code, presses a key, and is back at the menu with the workspace as it was before.
void recoverFromError(Session& session, const ErrorCode& failure, const RobotWorkspace& before) {
  session.workspace = before;
  session.console.showKeys(anyKeyPanel("ERROR", "back to the menu"));
  showErrorLines(session.console, failure);
  session.console.printText("PRESS ANY KEY TO CONTINUE:", Then::NewLine);
  session.console.waitKey();
}

void mainMenu(Session& session) {
  for (;;) {
    const MenuChoice& choice = MenuChoices[askMenuChoice(session.console) - 1];
    const RobotWorkspace before = session.workspace;
    try {
      choice.command(session);
      if (choice.command == quitEditor) return;
    } catch (const ErrorCode& failure) {
      recoverFromError(session, failure, before);
    }
  }
}

}  // namespace

RunOutcome startUp(Console& console) {
  Session session{console, {}, {}};
  // What writers killed in an earlier run left half made is of no use to anyone.
  removeStaleTemporaries();
  try {
    const float countValue = readRobotCountValue();
    session.workspace.robotCount = robotCountFromValue(countValue);
    if (session.workspace.robotCount == 0) {
      std::string shown = Console::numberText(countValue);
      if (shown.front() == ' ') shown.erase(0, 1);
      return RunOutcome{1, std::string(MaxFileName) + " holds the robot count " + shown +
                               "; it must be from 1 to " + std::to_string(RobotCapacity)};
    }
    loadWorkspace(session.workspace);
  } catch (const ErrorCode& failure) {
    return errorTrap(console, failure);
  }
  mainMenu(session);
  return RunOutcome{0, {}};
}

bool folderHoldsWorkspace() {
  if (findEntryIgnoringCase(MaxFileName)) return true;
  for (int n = 1; n <= RobotCapacity; ++n) {
    if (findEntryIgnoringCase(workspaceFileName(n))) return true;
  }
  return false;
}
