// Saves on a FAT image mounted through FUSE (fusefat): every file there looks owned by the
// user who mounted it, writes that begin at a file's end are refused (EPERM), and so is a
// truncate to the size a file has. A rewrite in place killed at any step comes back whole
// at the next start, and an ordinary user's save of a robot that grows is made. Needs root,
// /dev/fuse, mkfs.fat (dosfstools) and fusefat; skips with a line without them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "console/files/file_system_calls.h"
#include "console/journal/rewrite_journal.h"
#include "console/saving/number_file_writer.h"
#include "support/no_versions.h"
#include "support/plain_files.h"
#include "support/state_folder.h"

namespace {

namespace fs = std::filesystem;

// A record of 149 values as the writer lays it out; each value takes digits digits.
std::string record(int digits) {
  std::string text;
  for (int i = 0; i < 149; ++i) text += std::string(static_cast<std::size_t>(digits), '7') + "\r\n";
  return text;
}

class FatImage : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a FAT image through FUSE";
    if (::access("/dev/fuse", R_OK | W_OK) != 0) GTEST_SKIP() << "no /dev/fuse";
    std::string pattern = (fs::temp_directory_path() / "fat-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    mount_ = root_ / "mnt";
    fs::create_directory(mount_);
    const fs::path image = root_ / "fat.img";
    std::string why;
    const std::string commands = fatImageCommands(image, mount_, why);
    if (commands.empty()) GTEST_SKIP() << why;
    if (std::system(commands.c_str()) != 0 || !mounted()) {
      GTEST_SKIP() << "fusefat could not mount the image";
    }
    previous_ = fs::current_path();
    fs::current_path(mount_);
  }
  void TearDown() override {
    if (!previous_.empty()) fs::current_path(previous_);
    if (!root_.empty()) {
      ::umount2(mount_.c_str(), MNT_DETACH);
      std::error_code ignored;
      fs::remove_all(root_, ignored);
    }
  }

  bool mounted() const {
    struct stat here {
    }, above{};
    return ::stat(mount_.c_str(), &here) == 0 && ::stat(root_.c_str(), &above) == 0 &&
           here.st_dev != above.st_dev;
  }

  fs::path root_;
  fs::path mount_;
  fs::path previous_;
};

// Kills the process at the call-th write, truncate, flush or removal it makes on files.
int killAt = 0;
int callsMade = 0;
void countCall() {
  if (++callsMade == killAt) ::kill(::getpid(), SIGKILL);
}

void killAtCalls(FileSystemCalls& calls) {
  calls.pwrite = [](int fd, const void* data, std::size_t size, off_t offset) {
    countCall();
    return systemFileCalls().pwrite(fd, data, size, offset);
  };
  calls.write = [](int fd, const void* data, std::size_t size) {
    countCall();
    return systemFileCalls().write(fd, data, size);
  };
  calls.ftruncate = [](int fd, off_t length) {
    countCall();
    return systemFileCalls().ftruncate(fd, length);
  };
  calls.fsync = [](int fd) {
    countCall();
    return systemFileCalls().fsync(fd);
  };
  calls.unlink = [](const char* path) {
    countCall();
    return systemFileCalls().unlink(path);
  };
}

// Rewrites ROBOT.DAT in place to content in a child killed at its call-th file call (0: not
// killed); the child's exit status.
int rewriteInChild(const std::string& content, int call) {
  const pid_t child = ::fork();
  if (child == 0) {
    killAt = call;
    callsMade = 0;
    killAtCalls(fileSystemCalls());
    const int fd = ::open("ROBOT.DAT", O_RDWR);
    struct stat info {};
    ::fstat(fd, &info);
    try {
      rewriteThroughJournal(fd, info, "ROBOT.DAT", "ROBOT.DAT", content);
    } catch (...) {
      ::_exit(1);
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

std::size_t journalsHere() {
  std::size_t count = 0;
  for (const auto& entry : fs::directory_iterator(".")) {
    if (entry.path().filename().string().starts_with(".zozizavi-journal.")) ++count;
  }
  return count;
}

TEST_F(FatImage, ARewriteInPlaceKilledAtAnyStepComesBackWhole) {
  struct Case {
    const char* label;
    std::string before;
    std::string after;
  };
  const Case cases[] = {
      {"a robot that grows", record(1), record(2)},
      {"a robot of the same length", record(2), "6" + record(2).substr(1)},
      {"a robot that shrinks", record(2), record(1)},
  };
  const StateFolder state;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    writeAll("ROBOT.DAT", c.before);
    ASSERT_EQ(rewriteInChild(c.after, 0), 0) << "not saved at all";
    EXPECT_EQ(readAll("ROBOT.DAT"), c.after);
    int kills = 0;
    for (int call = 1; call < 40; ++call) {
      SCOPED_TRACE("killed at call " + std::to_string(call));
      writeAll("ROBOT.DAT", c.before);
      ASSERT_EQ(readAll("ROBOT.DAT"), c.before);
      const int status = rewriteInChild(c.after, call);
      if (!WIFSIGNALED(status)) break;
      ++kills;
      for (const RecoveredRewrite& recovered : recoverInterruptedRewrites({"ROBOT.DAT"})) {
        EXPECT_EQ(recovered.errorCode, 0) << recoveryLine(recovered);
        EXPECT_TRUE(recovered.leftAlone.empty()) << recoveryLine(recovered);
      }
      const std::string bytes = readAll("ROBOT.DAT");
      EXPECT_TRUE(bytes == c.before || bytes == c.after) << bytes.size() << " bytes";
      EXPECT_EQ(journalsHere(), 0u);
    }
    EXPECT_GT(kills, 3);
  }
}

// Every file there looks owned by root, which a file of an ordinary user's cannot be given:
// the temporary shows that the file system gives it that owner anyway, so the file is
// replaced, and a robot that grows is saved.
TEST_F(FatImage, AnOrdinaryUsersRobotThatGrowsIsSaved) {
  writeAll("ROBOT.DAT", record(1));
  struct stat before {};
  ASSERT_EQ(::stat("ROBOT.DAT", &before), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setresgid(62000, 62000, 62000) != 0 || ::setresuid(62000, 62000, 62000) != 0) ::_exit(2);
    ::setenv("XDG_STATE_HOME", "/nonexistent", 1);
    try {
      NumberFileWriter writer = NumberFileWriter::open("ROBOT.DAT", noVersionsKept(), FolderSync::now(), std::nullopt);
      writer.writeBytes(record(3));
      writer.close();
    } catch (...) {
      ::_exit(1);
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(readAll("ROBOT.DAT"), record(3));
  struct stat after {};
  ASSERT_EQ(::stat("ROBOT.DAT", &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino) << "rewritten in place, not replaced";
}

}  // namespace
