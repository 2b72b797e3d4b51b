// Scenarios of odd files on the real program: a pipe or a device in the place of a data
// file is refused with 75 at once, at start and in the session; a huge file is refused at
// its first item; a robot file with a second name keeps it when saved; the
// temporaries of a killed run are gone at the next start.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "harness.h"

namespace e2e {
namespace {

constexpr int ChoiceRow = 15;

class FileSafety : public E2eTest {
 protected:
  void makeFifo(const std::string& name) const {
    ASSERT_EQ(::mkfifo((folder() / name).c_str(), 0644), 0);
  }

  void quit(EditorProcess& editor) {
    ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
    editor.typeLine("13");
    EXPECT_EQ(editor.waitForExit(), 0);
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
    ASSERT_TRUE(editor.waitForRow(3, "EXITING PROGRAM..."));
    EXPECT_EQ(editor.row(2), "ERROR CODE: 75");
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
  ASSERT_TRUE(editor.waitForRow(3, "EXITING PROGRAM..."));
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
    ASSERT_TRUE(editor.waitForRow(21, "PRESS ANY KEY TO CONTINUE:"));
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
  ASSERT_TRUE(first.waitForRow(3, "EXITING PROGRAM..."));
  EXPECT_LT(std::chrono::steady_clock::now() - started, milliseconds(2000));
  EXPECT_EQ(first.row(2), "ERROR CODE: 23");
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
    ASSERT_TRUE(editor.waitForRow(21, "PRESS ANY KEY TO CONTINUE:", milliseconds(2000)));
    EXPECT_EQ(editor.row(20), "ERROR CODE: 23");
    EXPECT_LT(std::chrono::steady_clock::now() - started, milliseconds(2000));
    editor.type("x");
  }
  quit(editor);
  EXPECT_EQ(readFile("ZARVDAT1.DAT"), defaultRobotRecord());
}

// The workspace file has a second name: the quit rewrites the one file both names show.
TEST_F(FileSafety, AWorkspaceFileWithASecondNameKeepsItAtQuit) {
  writeMaxFile("1");
  // The first two values on one line, so that the rewrite shows.
  writeFile("ZARVDAT1.DAT", "61,17\r\n" + defaultRobotRecord().substr(8));
  std::filesystem::create_hard_link(folder() / "ZARVDAT1.DAT", folder() / "BACKUP.DAT");
  EditorProcess& editor = startEditor();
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
}

}  // namespace
}  // namespace e2e
