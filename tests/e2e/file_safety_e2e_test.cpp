// Scenarios of odd files on the real program: a pipe or a device in the place of a data
// file is refused with 75 at once, at start and in the session; a huge file is refused at
// its first item; a robot file with a second name keeps it when saved; the temporaries of a
// killed run are gone at the next start. As a user who is not root: a kill or a SIGTERM
// during a rewrite in place at quit, then a start; a save onto a huge file with a second
// name in bounded memory; a workspace that cannot be saved, its notice and the question
// after a failed quit.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"
#include "process_probe.h"

namespace e2e {
namespace {

class FileSafety : public E2eTest {
 protected:
  void makeFifo(const std::string& name) const {
    ASSERT_EQ(::mkfifo((folder() / name).c_str(), 0644), 0);
  }
};

// A pipe without a writer would block the open for good, /dev/zero would never end.
TEST_F(FileSafety, APipeOrADeviceAsAWorkspaceFileEndsThroughTheTrapWith75) {
  for (const char* odd : {"pipe", "device"}) {
    SCOPED_TRACE(odd);
    writeWorkspace(2);
    std::filesystem::remove(folder() / "ZARVDAT2.DAT");
    if (std::string(odd) == "pipe") {
      ASSERT_NO_FATAL_FAILURE(makeFifo("ZARVDAT2.DAT"));
    } else {
      std::filesystem::create_symlink("/dev/zero", folder() / "ZARVDAT2.DAT");
    }
    EditorProcess& editor = startEditor();
    ASSERT_TRUE(editor.waitForRow(4, "EXITING PROGRAM..."));
    EXPECT_EQ(editor.row(2), "ERROR CODE: 75");
    EXPECT_EQ(editor.row(3), "PATH/FILE ACCESS ERROR: ZARVDAT2.DAT");
    editor.typeChar(U'x');
    EXPECT_EQ(editor.waitForExit(milliseconds(4000)), 1);
    EXPECT_NE(editor.stderrText().find("75"), std::string::npos) << editor.stderrText();
    EXPECT_NE(editor.stderrText().find("ZARVDAT2.DAT"), std::string::npos);
    EXPECT_EQ(readFile("ZARVDAT1.DAT"), defaultRobotRecord());
    std::filesystem::remove(folder() / "ZARVDAT2.DAT");
  }
}

TEST_F(FileSafety, APipeAsTheMaxFileEndsThroughTheTrapWith75) {
  writeWorkspace(1);
  std::filesystem::remove(folder() / "ZRVMAX.DAT");
  ASSERT_NO_FATAL_FAILURE(makeFifo("ZRVMAX.DAT"));
  EditorProcess& editor = startEditor();
  ASSERT_TRUE(editor.waitForRow(4, "EXITING PROGRAM..."));
  EXPECT_EQ(editor.row(2), "ERROR CODE: 75");
  editor.typeChar(U'x');
  EXPECT_EQ(editor.waitForExit(milliseconds(4000)), 1);
}

// In the session the same refusal is one failed command; the session goes on and quits.
TEST_F(FileSafety, APipeToLoadImportSaveOrExportGives75AndTheSessionGoesOn) {
  writeWorkspace(1);
  ASSERT_NO_FATAL_FAILURE(makeFifo("X.ZRV"));
  ASSERT_NO_FATAL_FAILURE(makeFifo("X.MOX"));
  std::filesystem::create_symlink("/dev/zero", folder() / "Z.ZRV");
  EditorProcess& editor = startEditor();
  const struct {
    int choice;
    const char* name;
  } commands[] = {{2, "x"}, {2, "z"}, {3, "x"}, {6, "x"}, {7, "x"}};
  for (const auto& command : commands) {
    SCOPED_TRACE(std::to_string(command.choice) + " " + command.name);
    ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
    editor.typeLine(std::to_string(command.choice));
    ASSERT_TRUE(editor.waitForRow(16, "FOR WHICH ROBOT?"));
    editor.typeLine("1");
    ASSERT_TRUE(editor.waitForRow(18, "(NO PUNCTUATION,8-LETTERS MAX):"));
    editor.typeLine(command.name);
    ASSERT_TRUE(editor.waitForRow(22, "PRESS ANY KEY TO CONTINUE:"));
    EXPECT_EQ(editor.row(20), "ERROR CODE: 75");
    editor.type("x");
  }
  quit(editor);
  EXPECT_EQ(readFile("ZARVDAT1.DAT"), defaultRobotRecord());
  struct stat info;
  ASSERT_EQ(::stat((folder() / "X.ZRV").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// No file of the program has an item of more than a few bytes: 64 MB of digits in one item
// at start, and an 8 GB sparse file (zero bytes) to LOAD or IMPORT, end with error 23 at
// their first item instead of being read for many seconds (4.7 s per GB before).
TEST_F(FileSafety, AHugeFileIsRefusedAtItsFirstItem) {
  writeWorkspace(1);
  std::string record = defaultRobotRecord();
  record.insert(0, std::string(64 << 20, '0'));  // "000...00061"
  writeFile("ZARVDAT1.DAT", record);
  auto started = std::chrono::steady_clock::now();
  EditorProcess& first = startEditor();
  ASSERT_TRUE(first.waitForRow(4, "EXITING PROGRAM..."));
  EXPECT_LT(std::chrono::steady_clock::now() - started, milliseconds(2000));
  EXPECT_EQ(first.row(2), "ERROR CODE: 23");
  EXPECT_EQ(first.row(3), "LINE BUFFER OVERFLOW: ZARVDAT1.DAT");
  first.typeChar(U'x');
  EXPECT_EQ(first.waitForExit(milliseconds(4000)), 1);
  EXPECT_EQ(readFile("ZARVDAT1.DAT"), record);

  writeWorkspace(1);
  for (const char* name : {"HUGE.ZRV", "HUGE.MOX"}) {
    const int fd = ::open((folder() / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{8} << 30), 0);
    ::close(fd);
  }
  EditorProcess& editor = startEditor();
  for (const int choice : {2, 6}) {
    SCOPED_TRACE(choice);
    ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
    editor.typeLine(std::to_string(choice));
    ASSERT_TRUE(editor.waitForRow(16, "FOR WHICH ROBOT?"));
    editor.typeLine("1");
    ASSERT_TRUE(editor.waitForRow(18, "(NO PUNCTUATION,8-LETTERS MAX):"));
    started = std::chrono::steady_clock::now();
    editor.typeLine("huge");
    ASSERT_TRUE(editor.waitForRow(22, "PRESS ANY KEY TO CONTINUE:", milliseconds(2000)));
    EXPECT_EQ(editor.row(20), "ERROR CODE: 23");
    EXPECT_EQ(editor.row(21),
              std::string("LINE BUFFER OVERFLOW: HUGE.") + (choice == 2 ? "ZRV" : "MOX"));
    EXPECT_LT(std::chrono::steady_clock::now() - started, milliseconds(2000));
    editor.type("x");
  }
  quit(editor);
  EXPECT_EQ(readFile("ZARVDAT1.DAT"), defaultRobotRecord());
}

// The workspace file has a second name: the quit rewrites the one file both names show.
TEST_F(FileSafety, AWorkspaceFileWithASecondNameKeepsItAtQuit) {
  writeMaxFile("1");
  // The first two cells empty and on one line: choice 1 changes the robot, and the rewrite
  // shows.
  writeFile("ZARVDAT1.DAT", "0,0\r\n" + defaultRobotRecord().substr(8));
  std::filesystem::create_hard_link(folder() / "ZARVDAT1.DAT", folder() / "BACKUP.DAT");
  EditorProcess& editor = startEditor();
  restoreDefaultProgram(editor, 1);
  quit(editor);
  EXPECT_EQ(readFile("ZARVDAT1.DAT"), defaultRobotRecord());
  EXPECT_EQ(readFile("BACKUP.DAT"), defaultRobotRecord());
}

TEST_F(FileSafety, TemporariesOfAKilledRunAreRemovedAtStart) {
  writeWorkspace(1);
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  const std::string stale = ".ZARVDAT1.DAT." + std::to_string(child) + ".0.tmp";
  const std::string running = ".ZARVDAT1.DAT." + std::to_string(::getpid()) + ".0.tmp";
  writeFile(stale, "61\r\n17\r\n");
  writeFile(running, "61\r\n");
  EditorProcess& editor = startEditor();
  ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
  EXPECT_FALSE(fileExists(stale));
  EXPECT_TRUE(fileExists(running));
  quit(editor);

  // zozizavi-init, run again after a run of its own was killed, clears them the same way.
  writeFile(stale, "61\r\n17\r\n");
  const CommandResult init = runInit();
  EXPECT_EQ(init.status, 0) << init.err;
  EXPECT_FALSE(fileExists(stale));
  EXPECT_TRUE(fileExists(running));
}

// --- as a user who is not root ---

// The scenarios below run the editor as another user than root (see startEditorAsUser).
class AsUser : public FileSafety {
 protected:
  void SetUp() override {
    if (::geteuid() == 0 && ::access(Setpriv, X_OK) != 0) GTEST_SKIP() << "no setpriv";
    // The folder above the workspace is the harness's own, closed to others by mkdtemp.
    std::filesystem::permissions(folder().parent_path(), std::filesystem::perms::owner_all |
                                                             std::filesystem::perms::others_exec);
    state_ = folder().parent_path() / "state";
    std::filesystem::create_directory(state_);
    handOver(state_);
  }

  // The state folder handed over to that user, as the editor's environment names it.
  Environment stateHome() const { return {"XDG_STATE_HOME=" + state_.string()}; }

  // The journals in the workspace folder and the state folder.
  int journalsLeft() const {
    int count = 0;
    for (const auto& place : {folder(), state_ / "zozizavi"}) {
      std::error_code missing;
      for (const auto& entry : std::filesystem::directory_iterator(place, missing)) {
        if (entry.path().filename().string().starts_with(".zozizavi-journal.")) ++count;
      }
    }
    return count;
  }

  // A record as a user may have typed it: several values on a line, and no line end after the
  // last one, so that new bytes written behind it would join the armor to them.
  static std::string handMadeRecord() {
    const std::string record = defaultRobotRecord();
    std::string text;
    for (const char c : record) text += c == '\r' ? ',' : c == '\n' ? ' ' : c;
    while (!text.empty() && (text.back() == ',' || text.back() == ' ')) text.pop_back();
    // Cell (1, 1) empty, so that choice 1 changes the robot.
    return "0" + text.substr(2);
  }

  std::filesystem::path state_;
};

// Watches a folder for the first new file, to strike while the writer is at work.
class NewFileWatch {
 public:
  explicit NewFileWatch(const std::filesystem::path& folder)
      : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE);
  }
  ~NewFileWatch() { ::close(fd_); }
  // Waits for a new file whose name starts with prefix; false after the deadline.
  bool waitFor(const std::string& prefix, int deadlineMs) {
    alignas(inotify_event) char buffer[4096];
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
    while (std::chrono::steady_clock::now() < end) {
      pollfd ready{fd_, POLLIN, 0};
      if (::poll(&ready, 1, 20) <= 0) continue;
      const ssize_t length = ::read(fd_, buffer, sizeof buffer);
      for (ssize_t at = 0; at < length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0 && std::string(event->name).starts_with(prefix)) return true;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return false;
  }

 private:
  int fd_;
};

// Robot files with a second name are rewritten in place at quit. A SIGKILL at the moment the
// journal appears (the rewrite is then somewhere between its first and last step) and a
// start: each file is its old or its new content, whole, and the start read it. A SIGTERM
// (the terminal closing) at that moment waits until the file is whole and new.
TEST_F(AsUser, AKillOrATerminateDuringAnInPlaceQuitLeavesWholeFiles) {
  for (const int signalNumber : {SIGKILL, SIGKILL, SIGKILL, SIGTERM}) {
    SCOPED_TRACE(strsignal(signalNumber));
    std::filesystem::remove_all(folder());
    std::filesystem::create_directory(folder());
    writeMaxFile("2");
    for (const char* name : {"ZARVDAT1.DAT", "ZARVDAT2.DAT"}) {
      writeFile(name, handMadeRecord());
      std::filesystem::create_hard_link(folder() / name, folder() / (std::string("COPY") + name));
    }
    handOverWorkspace();
    EditorProcess& editor = startEditorAsUser(stateHome());
    restoreDefaultProgram(editor, 1);
    restoreDefaultProgram(editor, 2);
    NewFileWatch watch(folder());
    editor.typeLine("13");
    editor.readOutput(milliseconds(0));
    ASSERT_TRUE(watch.waitFor(".zozizavi-journal.", 5000));
    editor.sendSignal(signalNumber);
    EXPECT_EQ(editor.waitForExit(), signalNumber == SIGKILL ? 128 + SIGKILL : 128 + SIGTERM);
    if (signalNumber == SIGTERM) {
      EXPECT_EQ(readFile("ZARVDAT1.DAT"), defaultRobotRecord());
      EXPECT_EQ(journalsLeft(), 0);
    }
    EditorProcess& next = startEditorAsUser(stateHome());
    ASSERT_TRUE(next.waitForRow(ChoiceRow, "CHOICE?"));
    for (const char* name : {"ZARVDAT1.DAT", "ZARVDAT2.DAT"}) {
      const std::string bytes = readFile(name);
      EXPECT_TRUE(bytes == handMadeRecord() || bytes == defaultRobotRecord()) << name << ":\n" << bytes;
      EXPECT_EQ(readFile(std::string("COPY") + name), bytes);
    }
    EXPECT_EQ(journalsLeft(), 0);
    restoreDefaultProgram(next, 1);
    restoreDefaultProgram(next, 2);
    next.typeLine("13");
    EXPECT_EQ(next.waitForExit(), 0);
    EXPECT_EQ(readFile("ZARVDAT1.DAT"), defaultRobotRecord());
  }
}

// SAVE onto a sparse file of 2 GB that has a second name: rewritten in place, holding no
// more of it than the new record covers.
TEST_F(AsUser, ASaveOntoAHugeFileWithASecondNameNeedsLittleMemory) {
  writeWorkspace(1);
  {
    const int fd = ::open((folder() / "BIG.ZRV").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{2} << 30), 0);
    ::close(fd);
  }
  std::filesystem::create_hard_link(folder() / "BIG.ZRV", folder() / "OTHER.ZRV");
  handOverWorkspace();
  EditorProcess& editor = startEditorAsUser(stateHome());
  ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
  const long usual = readMemoryFigures(editor.pid()).peakResidentKb;
  editor.typeLine("3");
  ASSERT_TRUE(editor.waitForRow(16, "FOR WHICH ROBOT?"));
  editor.typeLine("1");
  ASSERT_TRUE(editor.waitForRow(18, "(NO PUNCTUATION,8-LETTERS MAX):"));
  editor.typeLine("big");
  ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?", milliseconds(20000)));
  const long peak = readMemoryFigures(editor.pid()).peakResidentKb;
  EXPECT_LT(peak - usual, 4 * 1024) << "peak " << peak << " kB, at the menu " << usual << " kB";
  EXPECT_EQ(readFile("OTHER.ZRV"), defaultRobotRecord());
  quit(editor);
}

// A workspace a quit cannot save says so on row 25 from the start. The quit writes what it
// can, names the first failure and asks; N goes back to the menu, Y ends with status 1 and
// the files not saved on standard error.
TEST_F(AsUser, AWorkspaceThatCannotBeSavedIsNamedAndTheQuitAsks) {
  struct Case {
    const char* label;
    bool ownWorkspace;  // else every file and the folder are another user's
    const char* notice;
    const char* unsaved;
  };
  const Case cases[] = {
      {"another user's workspace", false,
       "READ-ONLY: CHANGES TO ZARVDAT1.DAT CANNOT BE SAVED (PERMISSION DENIED)",
       "ZARVDAT1.DAT (error 70, permission denied); ZARVDAT2.DAT (error 70, permission denied)"},
      {"one robot file of another user", true,
       "READ-ONLY: CHANGES TO ZARVDAT2.DAT CANNOT BE SAVED (PERMISSION DENIED)",
       "ZARVDAT2.DAT (error 70, permission denied)"},
  };
  if (::geteuid() != 0) GTEST_SKIP() << "needs a second user to own the files";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove_all(folder());
    std::filesystem::create_directory(folder());
    writeMaxFile("2");
    // Cell (1, 1) empty, so that choice 1 changes the robot.
    const std::string layout = "0,17" + defaultRobotRecord().substr(7);
    for (const char* name : {"ZARVDAT1.DAT", "ZARVDAT2.DAT"}) writeFile(name, layout);
    if (c.ownWorkspace) {
      handOverWorkspace();
      ASSERT_EQ(::chown((folder() / "ZARVDAT2.DAT").c_str(), 0, 0), 0);
    }
    EditorProcess& editor = startEditorAsUser(stateHome());
    ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
    EXPECT_TRUE(editor.waitForRow(25, c.notice));
    restoreDefaultProgram(editor, 1);
    restoreDefaultProgram(editor, 2);
    editor.typeLine("13");
    ASSERT_TRUE(editor.waitForText("QUIT WITHOUT SAVING? (Y/N)"));
    EXPECT_EQ(editor.row(ChoiceRow + 2), "ERROR CODE: 70");
    editor.type("n");
    ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
    EXPECT_EQ(editor.row(25), c.notice);
    editor.typeLine("13");
    ASSERT_TRUE(editor.waitForText("QUIT WITHOUT SAVING? (Y/N)"));
    editor.type("y");
    EXPECT_EQ(editor.waitForExit(), 1);
    EXPECT_EQ(editor.stderrText(),
              std::string("zozizavi: quit without saving; not saved: ") + c.unsaved + "\n");
    EXPECT_EQ(readFile("ZARVDAT2.DAT"), layout);
    EXPECT_EQ(readFile("ZARVDAT1.DAT"), c.ownWorkspace ? defaultRobotRecord() : layout);
  }
}

// A workspace of another user that is only looked at: its files hold their robots as a
// quit writes them, so the quit writes nothing, asks nothing and ends with status 0, and no
// file's time moves. Row 25 says only that changes cannot be saved. A robot that changed is
// the one file the quit then fails on.
TEST_F(AsUser, AnUnchangedWorkspaceOfAnotherUserQuitsWithoutAQuestion) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs a second user to own the files";
  writeWorkspace(6);
  const auto before = folderContents(folder());
  const auto timeOf = [&](const char* name) {
    return std::filesystem::last_write_time(folder() / name);
  };
  const auto firstTime = timeOf("ZARVDAT1.DAT");
  const char* notice = "READ-ONLY: CHANGES TO ZARVDAT1.DAT CANNOT BE SAVED (PERMISSION DENIED)";
  {
    EditorProcess& editor = startEditorAsUser();
    ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
    EXPECT_TRUE(editor.waitForRow(25, notice));
    editor.typeLine("13");
    EXPECT_EQ(editor.waitForExit(), 0);
    EXPECT_EQ(editor.stderrText(), "");
  }
  EXPECT_EQ(folderContents(folder()), before);
  EXPECT_EQ(timeOf("ZARVDAT1.DAT"), firstTime);
  EditorProcess& editor = startEditorAsUser();
  ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
  editor.typeLine("10");
  ASSERT_TRUE(editor.waitForText("WHICH ROBOT?"));
  editor.typeLine("2");
  ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
  editor.typeLine("13");
  ASSERT_TRUE(editor.waitForText("QUIT WITHOUT SAVING? (Y/N)"));
  EXPECT_TRUE(editor.waitForText("PERMISSION DENIED: ZARVDAT2.DAT"));
  editor.type("y");
  EXPECT_EQ(editor.waitForExit(), 1);
  EXPECT_NE(editor.stderrText().find("ZARVDAT2.DAT"), std::string::npos) << editor.stderrText();
  EXPECT_EQ(editor.stderrText().find("ZARVDAT1.DAT"), std::string::npos) << editor.stderrText();
  EXPECT_EQ(folderContents(folder()), before);
}

}  // namespace
}  // namespace e2e
