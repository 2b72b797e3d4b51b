// End-to-end harness: runs the real zozizavi under a pseudo-terminal (80 x 25 unless a
// scenario asks for another size), decodes
// what it draws with libvterm into characters and colours, types keys the way a terminal
// sends them, and waits for the screen to show something, with a deadline, never by sleeping.
//
// A scenario derives from E2eTest, which gives it a fresh folder to work in:
//
//   TEST_F(MenuScenario, QuitSaves) {
//     writeWorkspace(2);
//     EditorProcess& editor = startEditor();
//     ASSERT_TRUE(editor.waitForRow(15, "CHOICE?"));
//     editor.typeLine("13");
//     EXPECT_EQ(editor.waitForExit(), 0);
//   }
//
// Rows and columns count from 1, as on the program's own screen. Every wait returns an
// AssertionResult whose message shows the whole screen when the deadline passes, so wrap
// it in ASSERT_TRUE. The fixture fails a scenario whose program wrote a sanitizer report.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace e2e {

using std::chrono::milliseconds;
constexpr milliseconds DefaultDeadline{5000};
// For delayAnswers: a terminal that never answers.
constexpr milliseconds NeverAnswer = milliseconds::max();

// The keys that send an escape sequence or a control character.
enum class Key {
  Enter, Tab, Backspace, Escape,
  Up, Down, Left, Right,
  Insert, Delete, Home, End, PageUp, PageDown,
};

// Modifier bits, to be or-ed: press(Key::Left, Ctrl), typeChar(U'x', Alt).
enum Modifier : unsigned { NoModifier = 0, Shift = 1, Alt = 2, Ctrl = 4 };

// One decoded screen cell. color is the terminal's colour index (ANSI order, see
// terminalColor): the default foreground counts as 7, and bold on an index below 8 counts
// as index + 8.
struct Cell {
  char32_t ch = U' ';
  int color = 7;
  bool blink = false;
  bool bold = false;
};

// The terminal's colour index of a PC text colour: the terminal orders red and blue, cyan
// and brown the other way round (PC 1 blue is ANSI 4, PC 14 yellow is ANSI 11).
constexpr int terminalColor(int pcColor) {
  constexpr int Indices[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  return Indices[pcColor];
}

// The row of the main menu's prompt "CHOICE?".
constexpr int ChoiceRow = 15;

struct CursorPosition {
  int row = 0;
  int column = 0;
  bool operator==(const CursorPosition&) const = default;
};
std::ostream& operator<<(std::ostream& out, const CursorPosition& position);

// The size of the terminal window a program starts in.
struct WindowSize {
  int rows = 25;
  int columns = 80;
};

// Changes to a child's environment: "NAME=value" sets a variable, "NAME" alone removes it
// ({"TERM=xterm"} for a terminal of eight colours, {"LANG", "LC_ALL"} for no locale).
using Environment = std::vector<std::string>;

// The terminal type of the scenarios that check what only some terminals have (colours,
// the alternate screen, xterm's own settings), whatever type the suite runs under: the
// harness's default, set as ZOZIZAVI_E2E_TERM chooses another for the rest.
inline const std::string ColorTerminal = "TERM=xterm-256color";

// One run of a program under a pseudo-terminal. The child is killed when the object goes.
class EditorProcess {
 public:
  // Starts program with args in folder; its standard error goes to stderrFile.
  EditorProcess(const std::string& program, const std::vector<std::string>& args,
                const std::filesystem::path& folder, const std::filesystem::path& stderrFile,
                const Environment& environment = {}, WindowSize size = {});
  ~EditorProcess();
  EditorProcess(const EditorProcess&) = delete;
  EditorProcess& operator=(const EditorProcess&) = delete;

  // --- the screen as last read (call a wait first to read more) ---
  int rows() const;
  int columns() const;
  // A row's text, right-trimmed, UTF-8.
  std::string row(int row) const;
  // All rows, each followed by a line feed, for messages.
  std::string screenText() const;
  Cell cell(int row, int column) const;
  CursorPosition cursor() const;
  bool cursorVisible() const { return cursorVisible_; }
  // Whether the program has switched to the alternate screen (a curses program does).
  bool alternateScreen() const { return alternateScreen_; }
  int bells() const { return bells_; }

  // --- keys, sent as the terminal would send them ---
  // Each character of the UTF-8 text as one typed key.
  void type(std::string_view text);
  // The text, then Enter.
  void typeLine(std::string_view text);
  // One character with modifiers: typeChar(U'c', Ctrl) is Ctrl+C.
  void typeChar(char32_t ch, unsigned modifiers = NoModifier);
  void press(Key key, unsigned modifiers = NoModifier);
  // F1 to F12.
  void pressFunction(int number, unsigned modifiers = NoModifier);
  // Bytes as they are, without any encoding: what an 8-bit terminal or a paste sends.
  void sendBytes(std::string_view bytes);

  // --- the terminal itself ---
  // Every byte the program has written to the terminal so far (call a wait first).
  const std::string& output() const { return output_; }
  // The terminal hangs up (as vhangup does): the program's reads then find end of file.
  // False when the system refuses it (it needs the right to administer terminals).
  bool hangUp();
  // The terminal window goes away: its side of the pty is closed.
  void closeTerminal();
  // Sends the signal to the program.
  void sendSignal(int signalNumber);
  // Whether the terminal is in its usual line mode: typed keys echoed, lines edited.
  bool lineModeOn() const;

  // --- waits: read output until the condition holds or the deadline passes ---
  // The row's right-trimmed text equals text exactly.
  ::testing::AssertionResult waitForRow(int row, std::string_view text,
                                        milliseconds deadline = DefaultDeadline);
  // text appears anywhere on one row of the screen.
  ::testing::AssertionResult waitForText(std::string_view text,
                                         milliseconds deadline = DefaultDeadline);
  // what names the condition in the failure message.
  ::testing::AssertionResult waitUntil(const std::function<bool()>& condition,
                                       std::string_view what,
                                       milliseconds deadline = DefaultDeadline);
  // Reads the output up to the end and returns the exit status (128 + n for a death by
  // signal n). Past the deadline the child is killed, a failure recorded and -1 returned.
  // A curses program leaves the alternate screen on exit: read the grid before the last key.
  int waitForExit(milliseconds deadline = DefaultDeadline);
  bool exited() const { return exited_; }

  // The window changes size: the child gets SIGWINCH, the decoder the new size.
  void resize(int rows, int columns);

  // What the child wrote to standard error so far.
  std::string stderrText() const;

  // The child's process number, for looking at it under /proc.
  pid_t pid() const { return pid_; }

  // --- for measurements (the benchmark): its output and the keys in flight ---
  // Every byte read from the program's output since it started.
  std::uint64_t outputBytes() const { return outputBytes_; }
  // Key bytes queued but not yet taken by the pty.
  std::size_t pendingKeyBytes() const { return pendingKeys_.size(); }
  // The colour and attributes the terminal would write the next character in.
  Cell pen() const;
  // Writes what keys are pending and reads what output is waiting, waiting at most timeout
  // for the first bytes. Returns the bytes read, or -1 once the pty has closed.
  int readOutput(milliseconds timeout) { return pump(timeout); }
  // From now on the terminal sits at the end of a serial line of this many bits a second,
  // ten bits a byte: the screen takes the program's bytes at that pace. With flow control,
  // while more than a UART's few bytes wait for the line the program's writes wait, as on a
  // real line whose driver's buffer is full; without it what the line cannot carry yet
  // waits out of the program's sight, as in a pseudo-terminal's buffer or a network's.
  // 0 ends it: everything waiting goes on at once.
  void setPacedLink(int baud, bool flowControl = true);
  // Bytes the program wrote that the line has not carried yet.
  std::size_t bytesOnTheLine() const { return line_.size(); }
  // From now on the terminal's answers to the program's requests (the status report) go
  // back this much later, as from across a slow network, or with NeverAnswer not at all;
  // typed keys still go at once.
  void delayAnswers(milliseconds delay) { answerDelay_ = delay; }
  // Answers the terminal has made but not sent yet.
  std::size_t answersHeld() const { return heldAnswers_.size(); }

 private:
  // Writes what keys are pending and reads what output is waiting, waiting at most timeout
  // for the first bytes. Returns the bytes read, or -1 once the pty has closed.
  int pump(milliseconds timeout);
  // Queues key bytes; they go out as far as the pty takes them now, the rest in pump().
  void send(const char* bytes, std::size_t length);
  void flushKeys();
  void beforeKey();
  void afterKey(bool loneEscape);
  void reap(bool block);
  // Output to the screen; what the terminal sends back meanwhile is an answer.
  void show(const char* bytes, std::size_t length);
  void answer(const char* bytes, std::size_t length);
  void sendDueAnswers();
  // Until the next held answer is due, at most the given time.
  milliseconds untilNextAnswer(milliseconds atMost) const;
  friend struct VTermCallbacks;

  pid_t pid_ = -1;
  int master_ = -1;
  bool exited_ = false;
  bool ptyClosed_ = false;
  int status_ = -1;
  std::uint64_t outputBytes_ = 0;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int bells_ = 0;
  bool cursorVisible_ = true;
  bool alternateScreen_ = false;
  std::string pendingKeys_;
  // The paced line: its speed (0: none), what waits on it, since when it carries and how
  // much it has carried; the pty's slave side, held to stop and restart the program's output.
  int baud_ = 0;
  std::string line_;
  std::chrono::steady_clock::time_point lineSince_{};
  std::uint64_t lineCarried_ = 0;
  int slave_ = -1;
  bool outputStopped_ = false;
  void carryLine(int& total);
  std::string output_;
  bool showing_ = false;
  milliseconds answerDelay_{0};
  struct HeldAnswer {
    std::chrono::steady_clock::time_point due;
    std::string bytes;
  };
  std::deque<HeldAnswer> heldAnswers_;
  std::chrono::steady_clock::time_point escapeSentAt_{};
  std::filesystem::path stderrFile_;
};

// A program run without a terminal: standard input empty, both outputs captured.
struct CommandResult {
  int status = -1;
  std::string out;
  std::string err;
};

// A row of the 80 x 25 screen alone, without a key panel beside it: right-trimmed, UTF-8.
std::string screenRow(const EditorProcess& editor, int row);

// Whether folderContents counts the folder of the earlier versions a quit keeps on purpose.
enum class KeptVersions { Counted, LeftOut };
// Every entry of the folder (hidden ones included) with its bytes, a folder as "(a folder)":
// to show that nothing was written or left behind.
std::map<std::string, std::string> folderContents(const std::filesystem::path& folder,
                                                  KeptVersions kept = KeptVersions::Counted);

// Ends a run at the main menu the normal way, so that a sanitized build also checks the exit
// for leaks: waits for the prompt "CHOICE?" on promptRow (below the menu's own row where an
// answer was refused), types 13 and expects exit status 0.
void quit(EditorProcess& editor, int promptRow = ChoiceRow);

// Restores the default program to robot n with choice 1, from the menu back to the menu:
// the robot then differs from its file (unless it held the default program already), and
// a quit writes it.
void restoreDefaultProgram(EditorProcess& editor, int n);
// The 149 values of a robot record with the default program in place of the 144 cells, as
// choice 1 leaves a robot.
std::vector<int> withDefaultProgram(std::vector<int> values);

// Names the sanitizer report in text ("runtime error:", "AddressSanitizer",
// "LeakSanitizer"), or returns an empty string.
std::string sanitizerReportIn(std::string_view text);

// The fixture: a fresh folder per scenario (removed afterwards, with a state folder of its
// own as $XDG_STATE_HOME) and the programs.
class E2eTest : public ::testing::Test {
 protected:
  E2eTest();
  ~E2eTest() override;
  void TearDown() override;

  // The working folder of the programs.
  const std::filesystem::path& folder() const { return folder_; }
  void writeFile(const std::string& name, std::string_view bytes) const;
  std::string readFile(const std::string& name) const;
  bool fileExists(const std::string& name) const;

  // The journal an editor killed in the middle of a rewrite in place of name leaves beside
  // it, written out as version 1.0.0 of the editor wrote one (which a start still completes),
  // with content as the file's new bytes; its writer is a process that has ended. Returns
  // the journal's name (it lies in the file's folder).
  std::string writeJournalLeftBehind(const std::string& name, const std::string& content) const;

  // ZRVMAX.DAT holding count as given (e.g. "2", "2.5"), then CR LF.
  void writeMaxFile(std::string_view count) const;
  // A max file of robots and ZARVDAT1.DAT.. each holding defaultRobotRecord().
  void writeWorkspace(int robots) const;
  // The default program with explosives 2, chassis 1, weapon 3, heat sinks 3, armor 100,
  // as the program writes it: 149 lines, each value followed by CR LF.
  static std::string defaultRobotRecord();
  // The record of values, written as the program writes one.
  static std::string recordText(const std::vector<int>& values);

  // Starts zozizavi in the folder under an 80 x 25 pseudo-terminal, or one of the size given.
  EditorProcess& startEditor(const std::vector<std::string>& args = {},
                             const Environment& environment = {}, WindowSize size = {});
  // Runs zozizavi without a terminal (for --help and the like).
  CommandResult runEditorCommand(const std::vector<std::string>& args);
  // Runs zozizavi-init in the folder, without a terminal.
  CommandResult runInit();
  CommandResult runInit(const std::vector<std::string>& args);
  // Runs zozizavi-print in the folder, without a terminal.
  CommandResult runPrint(const std::vector<std::string>& args);
  // Runs zozizavi-check in the folder, without a terminal.
  CommandResult runCheck(const std::vector<std::string>& args);
  // Runs zozizavi-history in the folder, without a terminal.
  CommandResult runHistory(const std::vector<std::string>& args);
  // Runs zozizavi-merge in the folder, without a terminal.
  CommandResult runMerge(const std::vector<std::string>& args);
  // Runs a command line with /bin/sh in the folder, without a terminal.
  CommandResult runShell(const std::string& commandLine);
  // Starts one more zozizavi in the folder while the first may still run.
  EditorProcess& startSecondEditor(const std::vector<std::string>& args = {});

  // The user a scenario runs the editor as where file permissions must hold: nobody,
  // through setpriv, when the tests run as root (whose permissions would not hold), else
  // the user running them.
  static constexpr uid_t OtherUser = 65534;
  static constexpr const char* Setpriv = "/usr/bin/setpriv";
  // Gives the file or folder (not what a link points to) to that user; as another user
  // the file is the user's own already.
  void handOver(const std::filesystem::path& path) const;
  // The folder and every entry in it.
  void handOverWorkspace() const;
  // Starts zozizavi in the folder as that user, under an 80 x 25 pseudo-terminal.
  EditorProcess& startEditorAsUser(const Environment& environment = {});

 private:
  CommandResult runCommand(const std::string& program, const std::vector<std::string>& args);

  std::filesystem::path root_;
  std::filesystem::path folder_;
  std::unique_ptr<EditorProcess> editor_;
  std::unique_ptr<EditorProcess> secondEditor_;
  int editorRuns_ = 0;
};

}  // namespace e2e
