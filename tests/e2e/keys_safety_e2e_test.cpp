// Scenarios of keys that must not cost the user any work: Ctrl+C at a key wait, bytes that
// are no UTF-8 at the file-name prompt, and the terminal's input ending or flooding.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

std::vector<std::string> recordLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The .ZRV files in the folder.
std::vector<std::string> robotProgramFiles(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 4 && name.substr(name.size() - 4) == ".ZRV") names.push_back(name);
  }
  return names;
}

using KeysSafety = E2eTest;

// An edit in the grid editor, Ctrl+C at its key wait: the editor takes the next keys, and
// the quit saves the edit.
TEST_F(KeysSafety, CtrlCInTheGridEditorIsAKeyAndTheQuitSavesTheEdit) {
  writeWorkspace(1);
  EditorProcess& editor = startEditor();
  ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
  editor.typeLine("4");
  ASSERT_TRUE(editor.waitForRow(18, "CHOICE?"));
  editor.typeLine("1");
  ASSERT_TRUE(editor.waitForRow(19, "FOR WHICH ROBOT?"));
  editor.typeLine("1");
  ASSERT_TRUE(editor.waitForText("PROGRAM OF ROBOT # 1"));
  editor.type(" ");
  ASSERT_TRUE(editor.waitForText("WHAT NEW NUMBER CODE DO YOU WISH PLACED HERE?"));
  editor.typeLine("7");
  ASSERT_TRUE(editor.waitUntil([&] { return editor.cell(6, 5).ch == U'7' && editor.cell(6, 5).blink; },
                               "7 under the cursor in cell (1, 1)"));

  editor.typeChar(U'c', Ctrl);
  editor.type("6");  // the cursor moves on to cell (2, 1), which holds 53
  ASSERT_TRUE(editor.waitUntil([&] { return editor.cell(6, 9).blink; }, "the cursor on (2, 1)"));
  EXPECT_EQ(editor.screenText().find("*Break*"), std::string::npos);
  EXPECT_FALSE(editor.exited());

  editor.type("q");
  ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
  editor.typeLine("13");
  EXPECT_EQ(editor.waitForExit(), 0);
  const std::vector<std::string> lines = recordLines(readFile("ZARVDAT1.DAT"));
  ASSERT_EQ(lines.size(), 149U);
  EXPECT_EQ(lines[0], "7");
}

struct RawNameCase {
  const char* name;
  const char* bytes;
  const char* echo;      // the entry as the screen shows it
  const char* message;   // the first line of the refusal
};

class RawFileName : public E2eTest, public ::testing::WithParamInterface<RawNameCase> {};

// From an 8-bit terminal: the byte that is no UTF-8 stays in the name as one character
// above 127, which the name rule refuses, and no file of the shortened name appears.
TEST_P(RawFileName, SaveRefusesTheNameAndWritesNoFile) {
  const RawNameCase& c = GetParam();
  writeWorkspace(1);
  EditorProcess& editor = startEditor();
  ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
  editor.typeLine("3");
  ASSERT_TRUE(editor.waitForRow(16, "FOR WHICH ROBOT?"));
  editor.typeLine("1");
  ASSERT_TRUE(editor.waitForRow(18, "(NO PUNCTUATION,8-LETTERS MAX):"));
  const int bellsBefore = editor.bells();
  editor.sendBytes(c.bytes);
  editor.press(Key::Enter);
  ASSERT_TRUE(editor.waitForRow(19, c.message));
  EXPECT_EQ(editor.row(18), std::string("(NO PUNCTUATION,8-LETTERS MAX):") + c.echo);
  EXPECT_GT(editor.bells(), bellsBefore);
  EXPECT_TRUE(robotProgramFiles(folder()).empty());

  editor.type("k");
  ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
  editor.typeLine("13");
  EXPECT_EQ(editor.waitForExit(), 0);
  EXPECT_TRUE(robotProgramFiles(folder()).empty());
}

const RawNameCase RawNameCases[] = {
    {"LatinOneLetter", "caf\xE9", "caf\xEF\xBF\xBD", "CHARACTERS IN FILE NAME MUST BE"},
    {"LatinOneLetterAfterEight", "abcdefgh\xE9", "abcdefgh\xEF\xBF\xBD", "TOO LONG."},
};

INSTANTIATE_TEST_SUITE_P(Bytes, RawFileName, ::testing::ValuesIn(RawNameCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The switches for mouse reports and bracketed paste go out first, while the program runs,
// not only when it ends.
TEST_F(KeysSafety, StartUpSwitchesOffMouseReportsAndBracketedPasteAtOnce) {
  writeWorkspace(1);
  EditorProcess& editor = startEditor();
  ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
  const std::string& output = editor.output();
  const std::size_t paste = output.find("\x1b[?2004l");
  const std::size_t mouse = output.find("\x1b[?1000l");
  ASSERT_NE(paste, std::string::npos);
  ASSERT_NE(mouse, std::string::npos);
  // Before the menu is drawn.
  EXPECT_LT(std::max(paste, mouse), output.find("CHOICE?"));
  EXPECT_FALSE(editor.exited());
}

// The handler of an ending signal gives the terminal back as it was (line mode, main
// screen, cursor shown) and the signal then ends the program.
TEST_F(KeysSafety, AnEndingSignalGivesTheTerminalBack) {
  for (const int signalNumber : {SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(signalNumber);
    writeWorkspace(1);
    EditorProcess& editor = startEditor({}, {ColorTerminal});
    ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
    ASSERT_TRUE(editor.alternateScreen());
    EXPECT_FALSE(editor.lineModeOn());
    editor.sendSignal(signalNumber);
    ASSERT_TRUE(editor.waitUntil([&] { return !editor.alternateScreen() && editor.cursorVisible(); },
                                 "the main screen with the cursor shown"));
    EXPECT_TRUE(editor.lineModeOn());
    EXPECT_EQ(editor.waitForExit(), 128 + signalNumber);
    EXPECT_EQ(readFile("ZARVDAT1.DAT"), defaultRobotRecord());
  }
}

// How the hang-up signal stands when the program starts: as usual, ignored (as nohup
// starts a program) or blocked, so that only the input itself tells that it has ended.
enum class HangUpSignal { Default, Ignored, Blocked };

struct InputEndCase {
  const char* name;
  HangUpSignal signal;
  bool endOfFile;  // the terminal hangs up (reads find end of file), or its window goes
};

class InputEnd : public E2eTest, public ::testing::WithParamInterface<InputEndCase> {
 protected:
  EditorProcess& start(const InputEndCase& c) {
    std::vector<std::string> command;
    switch (c.signal) {
      case HangUpSignal::Default:
        command = {"/bin/sh", "-c", "exec \"$0\"", ZOZIZAVI_BINARY};
        break;
      case HangUpSignal::Ignored:
        command = {"/bin/sh", "-c", "trap '' HUP; exec \"$0\"", ZOZIZAVI_BINARY};
        break;
      case HangUpSignal::Blocked:
        command = {"/usr/bin/perl", "-e",
                   "use POSIX; sigprocmask(SIG_BLOCK, POSIX::SigSet->new(SIGHUP)); exec @ARGV",
                   ZOZIZAVI_BINARY};
        break;
    }
    process_ = std::make_unique<EditorProcess>(
        command[0], std::vector<std::string>(command.begin() + 1, command.end()), folder(),
        folder().parent_path() / "input-end-stderr.txt");
    return *process_;
  }
  // Returns false when the system refuses a hang-up.
  static bool endInput(EditorProcess& editor, const InputEndCase& c) {
    if (c.endOfFile) return editor.hangUp();
    editor.closeTerminal();
    return true;
  }

 private:
  std::unique_ptr<EditorProcess> process_;
};

// However the input ends, the program ends as a hang-up ends it (status 128 + SIGHUP) and
// saves nothing.
TEST_P(InputEnd, EndsTheSessionLikeAHangUpWithoutSaving) {
  const InputEndCase& c = GetParam();
  writeWorkspace(1);
  EditorProcess& editor = start(c);
  ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
  editor.typeLine("5");
  ASSERT_TRUE(editor.waitForRow(16, "FOR WHICH ROBOT?"));
  editor.typeLine("1");
  ASSERT_TRUE(editor.waitForText("Weight: 3200"));
  editor.type("+");
  ASSERT_TRUE(editor.waitForText("Weight: 3000"));
  if (!endInput(editor, c)) GTEST_SKIP() << "this system refuses to hang up a terminal";
  EXPECT_EQ(editor.waitForExit(), 128 + SIGHUP);
  EXPECT_EQ(readFile("ZARVDAT1.DAT"), defaultRobotRecord());
}

// The error trap's pause is a timed wait: on an input that has ended it must not spin
// through its ten seconds but end at once.
TEST_P(InputEnd, ATimedWaitEndsAtOnce) {
  const InputEndCase& c = GetParam();
  writeMaxFile("1");  // and no robot file: the trap pauses ten seconds
  EditorProcess& editor = start(c);
  ASSERT_TRUE(editor.waitForText("EXITING PROGRAM..."));
  if (!endInput(editor, c)) GTEST_SKIP() << "this system refuses to hang up a terminal";
  EXPECT_EQ(editor.waitForExit(milliseconds(3000)), 128 + SIGHUP);
}

const InputEndCase InputEndCases[] = {
    {"ClosedTerminal", HangUpSignal::Default, false},
    {"EndOfFileWithTheSignalIgnored", HangUpSignal::Ignored, true},
    {"ClosedTerminalWithTheSignalBlocked", HangUpSignal::Blocked, false},
    {"EndOfFileWithTheSignalBlocked", HangUpSignal::Blocked, true},
};

INSTANTIATE_TEST_SUITE_P(Ways, InputEnd, ::testing::ValuesIn(InputEndCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

struct EscapeWindowCase {
  const char* name;
  Environment environment;
  const char* entry;  // what the choice entry shows after "12", Esc and "3"
  std::chrono::milliseconds answerDelay;
};

class EscapeWindow : public E2eTest, public ::testing::WithParamInterface<EscapeWindowCase> {};

// The harness sends the key after a lone Esc some 150 ms later: within a window of
// ESCDELAY=1000 that is Alt+3 (refused with the bell), within the usual 40 ms it is not.
// A terminal that answers 60 ms late makes every frame ask for the status: the answers of
// the frames of "1" and "2" come between the Esc and the "3", and change nothing.
TEST_P(EscapeWindow, HonoursEscDelay) {
  const EscapeWindowCase& c = GetParam();
  writeWorkspace(1);
  EditorProcess& editor = startEditor({}, c.environment);
  editor.delayAnswers(c.answerDelay);
  ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
  ASSERT_TRUE(editor.waitUntil([&] { return editor.answersHeld() == 0; }, "the answer sent"));
  editor.type("12");
  editor.press(Key::Escape);
  editor.type("3");
  EXPECT_TRUE(editor.waitForRow(ChoiceRow, c.entry));
}

const EscapeWindowCase EscapeWindowCases[] = {
    {"Unset", {"ESCDELAY"}, "CHOICE? 3", std::chrono::milliseconds(0)},
    {"OneSecond", {"ESCDELAY=1000"}, "CHOICE? 12", std::chrono::milliseconds(0)},
    {"OneSecondWithAnswersBetween", {"ESCDELAY=1000"}, "CHOICE? 12", std::chrono::milliseconds(60)},
};

INSTANTIATE_TEST_SUITE_P(Delays, EscapeWindow, ::testing::ValuesIn(EscapeWindowCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// A window of 0 ms still takes the bytes that came together: a cursor key's sequence and
// a character of two UTF-8 bytes arrive whole, as in other curses programs.
TEST_F(KeysSafety, AZeroEscapeWindowStillReadsWholeKeys) {
  writeWorkspace(1);
  EditorProcess& editor = startEditor({}, {"ESCDELAY=0"});
  ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
  editor.type("12");
  editor.press(Key::Left);
  editor.type("3\u00e9");
  EXPECT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE? 13\u00e9"));
}

// A paste into an entry that is full after 255 characters: the refused keys come as one
// burst, which rings the bell a few times at most (once, as measured), not once a key.
// 32 KB keep the scenario short on a sanitizer build; 100 KB ring once all the same.
TEST_F(KeysSafety, APasteIntoAFullEntryRingsTheBellAFewTimes) {
  writeWorkspace(1);
  EditorProcess& editor = startEditor();
  ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
  editor.sendBytes(std::string(32 * 1024, '7'));
  editor.press(Key::Enter);
  ASSERT_TRUE(editor.waitForText("Overflow", milliseconds(40000)));
  EXPECT_GE(editor.bells(), 1);
  EXPECT_LE(editor.bells(), 10);
}

}  // namespace
}  // namespace e2e
