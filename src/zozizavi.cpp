// The editor's entry: checks the command line and the folder, locks the folder, brings the
// terminal up, runs the editor and turns its outcome into the exit status, with the
// terminal given back first.
#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "codes/instruction_codes.h"
#include "console/curses/curses_terminal.h"
#include "console/files/file_history.h"
#include "console/files/own_files.h"
#include "console/files/working_folder.h"
#include "console/terminal/console.h"
#include "console/text/command_line.h"
#include "console/text/error_code.h"
#include "console/text/escaped_text.h"
#include "console/text/standard_streams.h"
#include "menu/main_menu.h"
#include "workspace/file_names.h"
#include "workspace/robot_records.h"

namespace {

constexpr const char* Usage = "usage: zozizavi [--no-key-panel] [DIR] | --help | --version";
constexpr const char* NoKeyPanel = "--no-key-panel";

// Plain stdio rather than the C++ streams: setting those up costs every start-up a good
// share of the time it takes to show the menu.
void printHelp() {
  std::printf(
      "usage: zozizavi [--no-key-panel] [DIR]\n"
         "       zozizavi --help | --version\n"
         "\n"
         "Full-screen editor for the robots of a robot battle game: up to six robots,\n"
         "each a program of 16 x 9 instruction codes and five hardware values, kept in\n"
         "a folder of text files (a workspace).\n"
         "\n"
         "  DIR  the folder of the workspace; the current folder when omitted.\n"
         "       zozizavi-init DIR makes a new one or adds the files it lacks.\n"
         "  --no-key-panel  no key panel beside the screen: in a window of at least\n"
         "       110 x 25 the keys of the screen in use show to the right of it.\n"
         "\n"
         "Files (names in any letter case):\n"
         "  ZRVMAX.DAT    the number of robots, 1 to 6; read at start, never written\n"
         "  ZARVDATn.DAT  robot n; read at start, written back at quit (menu choice 13)\n"
         "  NAME.ZRV      one robot, program and hardware (choices 2 load, 3 save)\n"
         "  NAME.MOX      one program alone, 9 lines of 16 codes (6 import, 7 export)\n"
         "  MOX.TXT       the list of instruction codes (zozizavi-init writes it)\n"
         "\n"
         "Screens and keys:\n"
         "  Main menu    a choice from 1 to 13, then Enter; 13 saves every robot and ends\n"
         "  Grid editor  cursor keys (or the digits 1-9) move; SPACE changes the code:\n"
         "               type it (direct input, 0 to %d) or pick it with one digit key\n"
         "               per menu (menu select); Q returns to the menu\n"
         "               U undoes a change to the robot (also choices 1, 2, 5, 6, 10),\n"
         "               R redoes it; J follows a GOTO, B goes back along the jumps;\n"
         "               I/D insert/delete a row, N/K a column, GOTOs kept on target;\n"
         "               M marks a block's corners, C copies, X cuts, V pastes at\n"
         "               the cursor, T moves the block to the cursor\n"
         "  Hardware     Up/Down choose a value, + or Right raises it, - or Left lowers\n"
         "               it; Q returns to the menu\n"
         "  File names   a name without extension, then Enter; Enter alone cancels\n"
         "  Entries      Left/Right, Home/End, Backspace, Del, Ins, Esc erases, Enter\n"
         "               ends; Ctrl+C ends the program without saving\n"
         "  Listings and the view: any key goes on\n"
         "\n"
         "The window must be at least 80 x 24; row 25 shows when there is room. While the\n"
         "editor runs, its folder is locked: a second editor on it is refused.\n"
         "\n"
         "Exit status: 0 after quit; 1 when the folder holds no workspace, is in use,\n"
         "a file fails at start, or after Y at QUIT WITHOUT SAVING?; 2 for a bad\n"
         "argument or folder; 130 after Ctrl+C; 128 + n after signal n.\n"
         "\n"
         "Tools beside it: zozizavi-init makes a workspace, zozizavi-print prints a robot\n"
         "file, zozizavi-check checks robots, zozizavi-history gives earlier ones back,\n"
         "zozizavi-merge merges robot files for git.\n"
         "\n"
         "More in the manual page: man zozizavi\n",
      HighestEditorCode);
}

// Every message passes the one escaping rule: it may name files of a shared folder.
void printError(const std::string& text) {
  std::fprintf(stderr, "zozizavi: %s\n", escapeControls(text).c_str());
}

// Exit status after Ctrl+C, as a shell reports a program stopped by an interrupt.
constexpr int BreakStatus = 130;

// Said once the terminal is given back: what the run found and left alone, and the files
// that were saved but whose earlier content is not among the versions.
struct VersionsReport {
  const VersionKeeper& versions;
  ~VersionsReport() {
    for (const std::string& line : linesToTell(versions.leftAlone)) printError(line);
    for (const std::string& line : versions.unkept) {
      printError("saved without keeping its earlier version: " + line);
    }
  }
};

// The zozizavi-init command that makes the workspace of the folder given, as typed.
std::string initLine(const std::string& initCommand, const std::optional<std::string>& folder) {
  std::string command = initCommand;
  if (folder) command += (folder->starts_with('-') ? " -- " : " ") + shellQuoted(*folder);
  return command;
}

// The one line that tells the user how to make a workspace where there is none.
std::string noWorkspaceMessage(const std::string& initCommand,
                               const std::optional<std::string>& folder) {
  return "no workspace in " + currentFolderAbsolute() +
         " (no ZRVMAX.DAT and no robot file ZARVDAT1.DAT to ZARVDAT6.DAT); make one with: " +
         initLine(initCommand, folder);
}

}  // namespace

int main(int argc, char** argv) {
  checkOutputsAtExit("zozizavi");
  const CommandLine line = parseCommandLine(argc, argv, {NoKeyPanel});
  const std::optional<int> answered =
      answerStandardRequest(line, "zozizavi " ZOZIZAVI_VERSION, Usage, printHelp);
  if (answered) return *answered;

  // Found before the folder changes: a path the program was started with is relative to
  // where the user is.
  const std::string initCommand = neighbourCommand(argv[0], "zozizavi-init");
  if (line.operand) {
    if (const std::string refusal = enterFolder(*line.operand); !refusal.empty()) {
      // A folder that is not there yet is what zozizavi-init makes, with the workspace.
      printError(refusal == "no such folder: " + *line.operand
                     ? refusal + "; make a workspace there with: " +
                           initLine(initCommand, line.operand)
                     : refusal);
      return 2;
    }
  }
  bool holdsWorkspace = false;
  try {
    holdsWorkspace = folderHoldsWorkspace();
  } catch (const ErrorCode& failure) {
    // Without a listing no name can be looked up in another letter case.
    printError("cannot read the folder " + currentFolderAbsolute() + ": error " +
               std::to_string(failure.code()) + " (" + std::string(errorMeaning(failure.code())) +
               ")");
    return 1;
  }
  if (!holdsWorkspace) {
    printError(noWorkspaceMessage(initCommand, line.operand));
    return 1;
  }
  // Two sessions on one folder would each write back their own robots at quit, the last
  // one silently undoing the other's work.
  const FolderLock lock = FolderLock::lockCurrentFolder(MaxFileName);
  if (lock.state() == FolderLock::State::InUse) {
    printError(currentFolderAbsolute() + " is in use by " + lock.holderText() +
               "; nothing was read or written");
    return 1;
  }

  // Each file the session replaces with other bytes keeps its old bytes as a version.
  VersionKeeper versions{VersionKeeping::BestEffort, LargestRecordBytes, {}, {}};
  const VersionsReport versionsReport{versions};
  try {
    CursesTerminal terminal;
    terminal.setKeyPanelEnabled(!line.has(NoKeyPanel));
    Console console(terminal);
    RunOutcome outcome;
    try {
      outcome = startUp(console, versions);
    } catch (const ProgramBreak&) {
      terminal.restore();
      return BreakStatus;
    }
    terminal.restore();
    if (!outcome.message.empty()) printError(outcome.message);
    return outcome.exitStatus;
  } catch (const std::exception& failure) {
    // The terminal's destructor has run by now, so the message lands on a sane screen.
    printError(failure.what());
    return 1;
  }
}
