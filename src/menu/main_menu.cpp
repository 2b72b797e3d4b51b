#include "menu/main_menu.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "console/files/file_history.h"
#include "console/files/file_name_lookup.h"
#include "console/files/new_files.h"
#include "console/files/own_files.h"
#include "console/files/temporary_files.h"
#include "console/journal/rewrite_journal.h"
#include "console/terminal/console.h"
#include "console/text/ascii_case.h"
#include "console/text/error_code.h"
#include "console/text/escaped_text.h"
#include "console/text/number_text.h"
#include "editor/grid_editor.h"
#include "exchange/file_commands.h"
#include "hardware/hardware_editor.h"
#include "menu/menu_utilities.h"
#include "session/session.h"
#include "workspace/file_names.h"
#include "workspace/merge_conflicts.h"
#include "workspace/robot_count.h"
#include "workspace/robot_records.h"

namespace {

constexpr const char* MenuTitle = "Zarv program editor menu:";

struct MenuChoice {
  const char* line;
  // None for the quit: only the menu loop may end the run, so it runs quitEditor itself.
  void (*command)(Session&);
  // The grid editor keeps its own changes in the undo history, one step each; what any
  // other command changes in a robot is one step, named after its menu line.
  bool recordsItsChanges = false;
};

constexpr MenuChoice MenuChoices[] = {
    {"  1-Restore default program to a robot", restoreDefaultProgram},
    {"  2-LOAD robot program", loadRobotProgram},
    {"  3-SAVE robot program", saveRobotProgram},
    {"  4-EDIT a program", editProgram, true},
    {"  5-Edit robot hardware", editHardware},
    {"  6-IMPORT a MOX program", importBareProgram},
    {"  7-Save as a MOX program", exportBareProgram},
    {"  8-List ZRV's on disk", listRobotProgramFiles},
    {"  9-List MOX's on disk", listBareProgramFiles},
    {" 10-Randomize a program", randomizeProgram},
    {" 11-List all disk files", listAllFiles},
    {" 12-View program", viewProgram},
    {" 13-QUIT back to main menu", nullptr},
};
constexpr int ChoiceCount = static_cast<int>(std::size(MenuChoices));

constexpr int NoticeRow = 25;
constexpr std::size_t ScreenColumns = 80;

// The menu's keys: a choice typed at the prompt, and the last one, which quits.
KeyPanel menuKeyPanel() {
  const std::string quit = std::to_string(ChoiceCount);
  return KeyPanel{"MAIN MENU", {{"1-" + quit + " Enter", "run that choice"},
                                {quit + " Enter", "save all and end"}}};
}

// Draws the menu and asks until a whole number from 1 to 13 is typed. A notice goes on row
// 25, which the menu itself never uses.
int askMenuChoice(Console& console, const std::string& notice) {
  console.showKeys(menuKeyPanel());
  for (;;) {
    console.clearScreen();
    console.resetTextMode();
    if (!notice.empty()) {
      console.locate(NoticeRow, 1);
      console.printText(notice.substr(0, ScreenColumns), Then::Stay);
      console.locate(1, 1);
    }
    console.printText(MenuTitle, Then::NewLine);
    for (const MenuChoice& choice : MenuChoices) console.printText(choice.line, Then::NewLine);
    const float answer = console.inputNumber("CHOICE");
    if (answer == std::trunc(answer) && answer >= 1 && answer <= ChoiceCount) {
      return static_cast<int>(answer);
    }
  }
}

// The code in words, so that nobody needs the manual to know what went wrong, and the file
// it concerns: "FILE NOT FOUND: NOPE.ZRV".
std::string errorLine(const ErrorCode& failure) {
  std::string line = inAsciiCapitals(std::string(failure.meaning()));
  if (!failure.file().empty()) line += ": " + failure.file();
  return line;
}

void showErrorLines(Console& console, const ErrorCode& failure) {
  console.beep();
  console.printText("AN ERROR OCCURRED.", Then::NewLine);
  console.printText("ERROR CODE:", Then::Stay);
  console.printNumber(failure.code(), Then::NewLine);
  console.printText(errorLine(failure), Then::NewLine);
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
  return RunOutcome{1, failure.what()};
}

// What a menu line's command did, as the undo history names it: the line without its
// number, in capitals ("RANDOMIZE A PROGRAM").
std::string commandName(const MenuChoice& choice) {
  const std::string_view line = choice.line;
  return inAsciiCapitals(std::string(line.substr(line.find('-') + 1)));
}

// Inside the session a failure costs only the command that met it: the user reads the
// code, presses a key, and is back at the menu with the workspace and its undo history as
// they were before.
void recoverFromError(Session& session, const ErrorCode& failure, const RobotWorkspace& before,
                      const EditHistory& editsBefore) {
  session.workspace = before;
  session.edits = editsBefore;
  session.console.showKeys(anyKeyPanel("ERROR", "back to the menu"));
  showErrorLines(session.console, failure);
  session.console.printText("PRESS ANY KEY TO CONTINUE:", Then::NewLine);
  session.console.waitKey();
}

// The robots an earlier quit of the session saved, by robot number: a quit that failed on
// one file has saved the others already.
using SavedRobots = std::array<std::optional<Robot>, RobotCapacity + 1>;

// A robot a quit did not save, and the failure that cost it.
struct UnsavedRobot {
  int robot;
  ErrorCode failure;
};

// The robots a quit's failures cost: each failure counts against every robot it names. A
// file that an earlier quit saved with the same robot holds it already, whatever a second
// write of it met. Notes the robots saved.
std::vector<UnsavedRobot> unsavedRobots(const RobotWorkspace& workspace,
                                        const std::vector<WorkspaceSaveFailure>& failures,
                                        SavedRobots& saved) {
  std::vector<UnsavedRobot> unsaved;
  for (int n = 1; n <= workspace.robotCount; ++n) {
    const auto failure = std::find_if(failures.begin(), failures.end(), [&](const auto& candidate) {
      return std::find(candidate.robots.begin(), candidate.robots.end(), n) != candidate.robots.end();
    });
    if (failure == failures.end()) {
      saved[n] = workspace.robot(n);
    } else if (saved[n] != workspace.robot(n)) {
      unsaved.push_back({n, failure->failure});
    }
  }
  return unsaved;
}

// Choice 13. A quit writes every workspace file it can. When one fails, the error screen names the
// first failure and the robot files it left unsaved, and asks whether to leave anyway: Y ends
// the run with status 1 and the files not saved on standard error; any other key goes back
// to the menu, with the files that could be written saved already.
std::optional<RunOutcome> quitEditor(Session& session, SavedRobots& saved) {
  const std::vector<UnsavedRobot> unsaved = unsavedRobots(
      session.workspace, saveEveryWorkspaceFile(session.workspace, session.versions), saved);
  if (unsaved.empty()) return RunOutcome{0, {}};
  Console& console = session.console;
  console.showKeys(KeyPanel{"QUIT WITHOUT SAVING?",
                            {{"Y", "end without the rest"}, {"any other key", "back to the menu"}}});
  showErrorLines(console, unsaved.front().failure);
  std::string names;
  for (const UnsavedRobot& robot : unsaved) {
    names += (names.empty() ? "" : ", ") + workspaceFileName(robot.robot);
  }
  console.printText("NOT SAVED: " + names, Then::NewLine);
  console.printText("QUIT WITHOUT SAVING? (Y/N)", Then::NewLine);
  const KeyText key = console.waitKey();
  if (key != U"Y" && key != U"y") return std::nullopt;
  std::string message = "quit without saving; not saved:";
  for (const UnsavedRobot& robot : unsaved) {
    message += (&robot == &unsaved.front() ? " " : "; ") + workspaceFileName(robot.robot) +
               " (error " + std::to_string(robot.failure.code()) + ", " +
               std::string(errorMeaning(robot.failure.code())) + ")";
  }
  return RunOutcome{1, message};
}

std::string noticeReason(const ErrorCode& refusal) {
  return " (" + inAsciiCapitals(std::string(refusal.meaning())) + ")";
}

// The notice of row 25 for a workspace that a quit could not save, or empty. A quit writes
// a robot's file only once the robot changes: the notice says that changes cannot be saved.
std::string unsavableNotice(const RobotWorkspace& workspace) {
  const std::vector<UnsavableWorkspaceFile> unsavable = findUnsavableWorkspaceFiles(workspace);
  if (unsavable.empty()) return {};
  const ErrorCode& refusal = unsavable.front().refusal;
  return "READ-ONLY: CHANGES TO " + refusal.file() + " CANNOT BE SAVED" + noticeReason(refusal);
}

// The notice of row 25 for the first workspace file that holds a merge conflict, or empty:
// the robot read from it is shifted, and a change to it would be saved over both sides.
std::string conflictNotice(const RobotWorkspace& workspace) {
  for (int n = 1; n <= workspace.robotCount; ++n) {
    if (!fileHoldsMergeConflict(workspaceFileName(n))) continue;
    return workspaceFileName(n) + " HOLDS A MERGE CONFLICT: RESOLVE IT BEFORE YOU CHANGE ROBOT " +
           std::to_string(n);
  }
  return {};
}

// What a start has to tell on row 25 of the menu: its notices one after another, each until
// the next command, then those that stay (a merge conflict, a workspace that cannot be
// saved), in turn from command to command. The run tells the notices it never showed (it
// ended first) on standard error at its end, with what it left alone: every notice is told,
// none dropped.
struct StartNotices {
  std::deque<std::string> once;       // as said on standard error; row 25 shows them in capitals
  std::vector<std::string> standing;  // in capitals already
  std::vector<std::string>& untold;
  std::size_t turn = 0;  // commands run since the last notice that does not stay

  // The notice of the menu now, in the row's form.
  std::string shownNow() const {
    if (!once.empty()) return escapeControls(inAsciiCapitals(once.front()));
    return standing.empty() ? std::string() : standing[turn % standing.size()];
  }
  // A command has run: the next notice is due.
  void advance() {
    if (!once.empty()) {
      once.pop_front();
    } else {
      ++turn;
    }
  }
  ~StartNotices() {
    for (std::string& line : once) untold.push_back(std::move(line));
  }
};

RunOutcome mainMenu(Session& session, StartNotices& notices) {
  SavedRobots saved;
  for (;;) {
    const MenuChoice& choice =
        MenuChoices[askMenuChoice(session.console, notices.shownNow()) - 1];
    notices.advance();
    const RobotWorkspace before = session.workspace;
    const EditHistory editsBefore = session.edits;
    try {
      if (choice.command == nullptr) {
        if (std::optional<RunOutcome> outcome = quitEditor(session, saved)) return *outcome;
        session.workspace = before;
        continue;
      }
      choice.command(session);
      if (!choice.recordsItsChanges) {
        recordCommand(session.edits, before, session.workspace, commandName(choice));
      }
    } catch (const ErrorCode& failure) {
      recoverFromError(session, failure, before, editsBefore);
    } catch (const std::bad_alloc&) {
      recoverFromError(session, ErrorCode(error::OutOfMemory), before, editsBefore);
    }
  }
}

}  // namespace

RunOutcome startUp(Console& console, VersionKeeper& versions) {
  Session session{console, {}, {}, versions};
  // What writers killed in an earlier run left half made is of no use to anyone; a
  // rewrite in place that was cut short is completed before its file is read. The folder is
  // read once for both, however many files it holds. What is not the user's own is left
  // alone, held by the keeper and said at the end.
  FolderNameIndex folder;
  try {
    folder = indexCurrentFolder(FileAccess::Read);
  } catch (const ErrorCode&) {
    // A folder that cannot be read holds nothing to clear; the names are taken as they are.
  }
  std::vector<std::string>& leftAlone = versions.leftAlone;
  removeStaleTemporaries(WrittenFiles, folder.names, leftAlone);
  removeStaleVersionTemporaries(leftAlone);
  std::vector<std::string> recoveryLines;
  for (const RecoveredRewrite& recovered :
       recoverInterruptedRewrites(allWorkspaceFileNames(), folder)) {
    recoveryLines.push_back(recoveryLine(recovered));
  }
  StartNotices notices{{}, {}, leftAlone};
  for (std::string& line : linesToTell(recoveryLines)) notices.once.push_back(std::move(line));
  try {
    const RobotCount count = readRobotCount();
    session.workspace.robotCount = count.count;
    if (session.workspace.robotCount == 0) {
      std::string shown = numberText(count.value);
      if (shown.front() == ' ') shown.erase(0, 1);
      return RunOutcome{1, std::string(MaxFileName) + " holds the robot count " + shown +
                               "; it must be from 1 to " + std::to_string(RobotCapacity)};
    }
    loadWorkspace(session.workspace);
  } catch (const ErrorCode& failure) {
    return errorTrap(console, failure);
  } catch (const std::bad_alloc&) {
    return errorTrap(console, ErrorCode(error::OutOfMemory));
  }
  for (std::string notice :
       {conflictNotice(session.workspace), unsavableNotice(session.workspace)}) {
    if (!notice.empty()) notices.standing.push_back(std::move(notice));
  }
  return mainMenu(session, notices);
}

bool folderHoldsWorkspace() {
  if (findEntryIgnoringCase(MaxFileName)) return true;
  for (int n = 1; n <= RobotCapacity; ++n) {
    if (findEntryIgnoringCase(workspaceFileName(n))) return true;
  }
  return false;
}
