// Scenarios of the terminal's own settings: what the editor switches on when it takes the
// terminal (Alt as Esc plus the key, the blinking underline cursor), that every way out
// gives them back, and Ctrl+Z under a job-control shell.
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "harness.h"
#include "process_probe.h"

namespace e2e {
namespace {

// xterm-256color, the type these scenarios run under: Ss and Se set the cursor style.
constexpr std::string_view AltSendsEscapeOn = "\x1b[?1036s\x1b[?1036h";
constexpr std::string_view AltSendsEscapeBack = "\x1b[?1036r";
constexpr std::string_view BlinkingUnderline = "\x1b[3 q";
constexpr std::string_view CursorStyleBack = "\x1b[2 q";
constexpr std::string_view EightBitMeta = "\x1b[?1034h";
constexpr std::string_view LastRow = "\x1b[25;1H";

bool holds(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

using TerminalModes = E2eTest;

struct WayOut {
  const char* name;
  std::function<void(EditorProcess&)> take;
  int status;
  bool bySignal;  // the reset of the signal handler rather than curses' own
};

// Every way out gives back what the start switched on, and the start never asks for
// 8-bit meta input.
TEST_F(TerminalModes, EveryWayOutGivesBackTheAltSettingAndTheCursorShape) {
  const WayOut waysOut[] = {
      {"quit", [](EditorProcess& editor) { editor.typeLine("13"); }, 0, false},
      {"Ctrl+C",
       [](EditorProcess& editor) {
         editor.typeChar(U'c', Ctrl);
         ASSERT_TRUE(editor.waitForText("Hit any key to return to system"));
         editor.type("x");
       },
       130, false},
      {"SIGTERM", [](EditorProcess& editor) { editor.sendSignal(SIGTERM); }, 128 + SIGTERM, true},
      {"SIGHUP", [](EditorProcess& editor) { editor.sendSignal(SIGHUP); }, 128 + SIGHUP, true},
  };
  for (const WayOut& wayOut : waysOut) {
    SCOPED_TRACE(wayOut.name);
    writeWorkspace(1);
    EditorProcess& editor = startEditor({}, {ColorTerminal});
    ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
    const std::string start = editor.output();
    EXPECT_TRUE(holds(start, AltSendsEscapeOn));
    EXPECT_TRUE(holds(start, BlinkingUnderline));
    EXPECT_FALSE(holds(start, EightBitMeta));
    // Switched on before the first screen shows.
    EXPECT_LT(start.find(AltSendsEscapeOn), start.find("CHOICE?"));

    ASSERT_NO_FATAL_FAILURE(wayOut.take(editor));
    EXPECT_EQ(editor.waitForExit(), wayOut.status);
    const std::string end = editor.output().substr(start.size());
    EXPECT_TRUE(holds(end, AltSendsEscapeBack));
    EXPECT_TRUE(holds(end, CursorStyleBack));
    EXPECT_FALSE(holds(end.substr(end.rfind(AltSendsEscapeBack)), AltSendsEscapeOn));
    // The cursor goes to the last row before the full screen is left, as curses' own
    // exit does, so a shell's prompt comes below the screen.
    if (wayOut.bySignal) {
      EXPECT_TRUE(holds(end, LastRow));
      EXPECT_LT(end.rfind(LastRow), end.rfind("\x1b[?1049l"));
    }
  }
}

// The trap at start gives the settings back too: it ends the program after the screen
// was taken.
TEST_F(TerminalModes, TheStartUpTrapGivesTheSettingsBack) {
  writeFile("ZARVDAT1.DAT", defaultRobotRecord());
  EditorProcess& editor = startEditor({}, {ColorTerminal});
  ASSERT_TRUE(editor.waitForRow(4, "EXITING PROGRAM..."));
  editor.typeChar(U'x');
  EXPECT_EQ(editor.waitForExit(), 1);
  const std::string& output = editor.output();
  EXPECT_LT(output.rfind(AltSendsEscapeOn), output.rfind(AltSendsEscapeBack));
  EXPECT_LT(output.rfind(BlinkingUnderline), output.rfind(CursorStyleBack));
}

// A terminal outside xterm's family gets no Alt setting; one without a cursor style gets
// no shape.
TEST_F(TerminalModes, OnlyTerminalsThatKnowTheSettingsGetThem) {
  writeWorkspace(1);
  EditorProcess& editor = startEditor({}, {"TERM=linux"});
  ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
  editor.typeLine("13");
  EXPECT_EQ(editor.waitForExit(), 0);
  EXPECT_FALSE(holds(editor.output(), "1036"));
  EXPECT_FALSE(holds(editor.output(), " q"));
}

// --- Ctrl+Z under a shell with job control ---

// The one child of the process (the editor that the shell started), or -1.
pid_t onlyChild(pid_t parent) {
  std::ifstream in("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) +
                   "/children");
  pid_t child = -1;
  in >> child;
  return child;
}

class JobControl : public E2eTest {
 protected:
  // An interactive bash on the pseudo-terminal: it gives each command a process group of
  // its own and stops and continues it as a user's shell does.
  EditorProcess& startShell() {
    shell_ = std::make_unique<EditorProcess>(
        // Its prompt and job reports go to standard error: onto the terminal with them.
        "/bin/bash", std::vector<std::string>{"-c", "exec bash --norc --noprofile -i 2>&1"},
        folder(), folder().parent_path() / "shell-stderr.txt", Environment{ColorTerminal});
    return *shell_;
  }

  // Starts the editor from the shell and waits for its menu; returns its process number.
  pid_t startEditorFromShell(EditorProcess& shell, std::string_view before = "") {
    EXPECT_TRUE(shell.waitForText("bash-"));
    shell.typeLine(std::string(before) + "'" + ZOZIZAVI_BINARY + "'");
    EXPECT_TRUE(shell.waitForRow(ChoiceRow, "CHOICE?"));
    return onlyChild(shell.pid());
  }

  static bool stopped(pid_t pid) { return processState(pid) == 'T'; }

 private:
  std::unique_ptr<EditorProcess> shell_;
};

// Ctrl+Z in the middle of an entry: the shell gets the terminal back on its main screen, the editor is stopped, and fg brings the whole screen back with the entry
// as it was; the typed answer then goes on.
TEST_F(JobControl, CtrlZStopsTheEditorAndFgBringsItBackWhereItWas) {
  writeWorkspace(1);
  EditorProcess& shell = startShell();
  const pid_t editor = startEditorFromShell(shell);
  ASSERT_GT(editor, 0);
  shell.type("1");
  ASSERT_TRUE(shell.waitForRow(ChoiceRow, "CHOICE? 1"));
  const std::size_t before = shell.output().size();

  shell.typeChar(U'z', Ctrl);
  ASSERT_TRUE(shell.waitUntil([&] { return stopped(editor); }, "the editor stopped"));
  ASSERT_TRUE(shell.waitUntil([&] { return !shell.alternateScreen(); }, "the main screen"));
  ASSERT_TRUE(shell.waitForText("Stopped"));
  const std::string givenBack = shell.output().substr(before);
  EXPECT_TRUE(holds(givenBack, AltSendsEscapeBack));
  EXPECT_TRUE(holds(givenBack, CursorStyleBack));

  shell.typeLine("fg");
  ASSERT_TRUE(shell.waitForRow(ChoiceRow, "CHOICE? 1"));
  EXPECT_TRUE(shell.alternateScreen());
  EXPECT_EQ(shell.row(1), "Zarv program editor menu:");
  EXPECT_FALSE(shell.lineModeOn());
  const std::string takenAgain = shell.output().substr(before + givenBack.size());
  EXPECT_TRUE(holds(takenAgain, AltSendsEscapeOn));
  EXPECT_TRUE(holds(takenAgain, BlinkingUnderline));

  shell.typeLine("3");
  ASSERT_TRUE(shell.waitUntil([&] { return processState(editor) == 0; }, "the editor ended"));
  shell.typeLine("exit");
  EXPECT_EQ(shell.waitForExit(), 0);
  EXPECT_EQ(readFile("ZARVDAT1.DAT"), defaultRobotRecord());
}

// A SIGTSTP from outside stops the editor the same way; SIGCONT draws the screen again.
// The stop comes right after the first screen, whose status request the terminal answers
// at once, a moment later or never: an answer that comes after the terminal was given back
// would be the shell's input ("fg" read as "nfg"), so the editor takes it first; one that
// never comes holds neither the stop nor the screen after fg.
TEST_F(JobControl, ASigtstpFromOutsideStopsTheEditorTheSameWay) {
  struct Answering {
    const char* name;
    std::chrono::milliseconds delay;
  };
  const Answering answerings[] = {
      {"answered at once", std::chrono::milliseconds(0)},
      {"answered late", std::chrono::milliseconds(50)},
      {"never answered", NeverAnswer},
  };
  for (const Answering& answering : answerings) {
    SCOPED_TRACE(answering.name);
    writeWorkspace(1);
    EditorProcess& shell = startShell();
    shell.delayAnswers(answering.delay);
    const pid_t editor = startEditorFromShell(shell);
    ASSERT_GT(editor, 0);
    ASSERT_EQ(::kill(editor, SIGTSTP), 0);
    ASSERT_TRUE(shell.waitUntil([&] { return stopped(editor); }, "the editor stopped"));
    ASSERT_TRUE(shell.waitUntil([&] { return !shell.alternateScreen(); }, "the main screen"));
    ASSERT_TRUE(shell.waitUntil([&] { return shell.answersHeld() == 0; }, "the answer sent"));
    shell.typeLine("fg");
    ASSERT_TRUE(shell.waitForRow(ChoiceRow, "CHOICE?"));
    EXPECT_EQ(shell.row(1), "Zarv program editor menu:");
    shell.typeLine("13");
    ASSERT_TRUE(shell.waitUntil([&] { return processState(editor) == 0; }, "the editor ended"));
    shell.typeLine("exit");
    EXPECT_EQ(shell.waitForExit(), 0);
  }
}

// Where nobody could continue it, the editor does not stop: SIGTSTP ignored when it
// starts, or no job control at all (a session of its own). Ctrl+Z is then a key that the
// entry refuses with the bell.
TEST_F(JobControl, WithoutJobControlCtrlZIsAKey) {
  writeWorkspace(1);
  {
    SCOPED_TRACE("SIGTSTP ignored");
    EditorProcess& shell = startShell();
    const pid_t editor = startEditorFromShell(shell, "trap '' TSTP; ");
    ASSERT_GT(editor, 0);
    const int bells = shell.bells();
    shell.typeChar(U'z', Ctrl);
    ASSERT_TRUE(shell.waitUntil([&] { return shell.bells() == bells + 1; }, "the bell"));
    EXPECT_FALSE(stopped(editor));
    EXPECT_TRUE(shell.alternateScreen());
    shell.typeLine("13");
    ASSERT_TRUE(shell.waitUntil([&] { return processState(editor) == 0; }, "the editor ended"));
    shell.typeLine("exit");
    EXPECT_EQ(shell.waitForExit(), 0);
  }
  {
    SCOPED_TRACE("no job control");
    EditorProcess& editor = startEditor({}, {ColorTerminal});
    ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
    editor.typeChar(U'z', Ctrl);
    ASSERT_TRUE(editor.waitUntil([&] { return editor.bells() == 1; }, "the bell"));
    EXPECT_NE(processState(editor.pid()), 'T');
    editor.typeLine("13");
    EXPECT_EQ(editor.waitForExit(), 0);
  }
}

}  // namespace
}  // namespace e2e
