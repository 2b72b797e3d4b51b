// The working folder: entering it, and its lock, which a second open of the same folder
// cannot take and whose holder is found in the system's lock table.
#include "console/files/working_folder.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "console/files/file_system_calls.h"
#include "support/file_system_calls_override.h"
#include "temp_folder.h"

namespace {

TEST(EnterFolder, ChangesIntoAFolderAndRefusesWhatIsNone) {
  TempFolder folder;
  std::filesystem::create_directory(folder.path() / "robots");
  folder.write("plain", "");
  EXPECT_EQ(enterFolder("missing"), "no such folder: missing");
  EXPECT_EQ(enterFolder("plain"), "plain is not a folder");
  EXPECT_EQ(enterFolder("plain/x"), "cannot reach the folder plain/x: Not a directory");
  EXPECT_EQ(enterFolder("robots"), "");
  EXPECT_EQ(currentFolderAbsolute(),
            std::filesystem::canonical(folder.path() / "robots").string());
  ASSERT_EQ(chdir(folder.path().c_str()), 0);
}

TEST(FolderLock, IsHeldOnceAndNamesItsHolderUntilReleased) {
  TempFolder folder;
  {
    const FolderLock first = FolderLock::lockCurrentFolder("ZRVMAX.DAT");
    ASSERT_EQ(first.state(), FolderLock::State::Held);
    // Locks belong to an open folder, not to a process: a second open is refused too.
    const FolderLock second = FolderLock::lockCurrentFolder("ZRVMAX.DAT");
    EXPECT_EQ(second.state(), FolderLock::State::InUse);
    EXPECT_EQ(second.holder(), getpid());
    // The system keeps the first 15 characters of a program's name.
    EXPECT_EQ(second.holderText(), "working_folder_ (process " + std::to_string(getpid()) + ")");

    // Another folder is free.
    std::filesystem::create_directory(folder.path() / "other");
    ASSERT_EQ(chdir("other"), 0);
    EXPECT_EQ(FolderLock::lockCurrentFolder("ZRVMAX.DAT").state(), FolderLock::State::Held);
    ASSERT_EQ(chdir(".."), 0);
  }
  EXPECT_EQ(FolderLock::lockCurrentFolder("ZRVMAX.DAT").state(), FolderLock::State::Held);
}

// Where the folder cannot be opened (entered but not read), only the max file's lock keeps
// a second editor out; it must hold on its own, and a max file that is no plain file must
// neither block the lock nor be taken for one.
TEST(FolderLock, TheMaxFileIsLockedTooAndAPipeThereIsPassedOver) {
  TempFolder folder;
  folder.write("ZRVMAX.DAT", "1\r\n");
  const int other = ::open("ZRVMAX.DAT", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  const FolderLock refused = FolderLock::lockCurrentFolder("ZRVMAX.DAT");
  EXPECT_EQ(refused.state(), FolderLock::State::InUse);
  EXPECT_EQ(refused.holder(), getpid());
  ::close(other);

  std::filesystem::remove("ZRVMAX.DAT");
  ASSERT_EQ(::mkfifo("ZRVMAX.DAT", 0600), 0);
  EXPECT_EQ(FolderLock::lockCurrentFolder("ZRVMAX.DAT").state(), FolderLock::State::Held);
}

// The lock call failing for each of its causes: held by someone the lock table does not
// name, a file system without such locks (which must not keep the user out), and a signal
// that cuts the call short, after which it is tried again.
// A max file that is a link is passed over: a link another user put there would otherwise
// have the editor lock a file of theirs elsewhere, which they could hold to keep it out.
TEST(FolderLock, AMaxFileThatIsALinkIsNotLocked) {
  TempFolder folder;
  folder.write("elsewhere.dat", "2\r\n");
  std::filesystem::create_symlink("elsewhere.dat", "ZRVMAX.DAT");
  const FolderLock lock = FolderLock::lockCurrentFolder("ZRVMAX.DAT");
  EXPECT_EQ(lock.state(), FolderLock::State::Held);
  const int other = ::open("elsewhere.dat", O_RDONLY);
  ASSERT_GE(other, 0);
  EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0) << "the link's target was locked";
  ::close(other);
}

int flockFailuresLeft = 0;
int flockFailure = 0;

TEST(FolderLock, ARefusedLockIsInUseOrUnsupportedByItsCause) {
  struct Case {
    const char* label;
    int errnoValue;
    int failures;
    FolderLock::State expected;
  };
  const Case cases[] = {
      {"held elsewhere", EWOULDBLOCK, 1, FolderLock::State::InUse},
      {"no locks", ENOLCK, 2, FolderLock::State::Unsupported},
      {"interrupted", EINTR, 1, FolderLock::State::Held},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    folder.write("ZRVMAX.DAT", "1\r\n");
    {
      FileSystemCallsOverride seam;
      flockFailuresLeft = c.failures;
      flockFailure = c.errnoValue;
      seam.calls().flock = [](int fd, int operation) {
        if (flockFailuresLeft == 0) return systemFileCalls().flock(fd, operation);
        --flockFailuresLeft;
        errno = flockFailure;
        return -1;
      };
      const FolderLock lock = FolderLock::lockCurrentFolder("ZRVMAX.DAT");
      EXPECT_EQ(lock.state(), c.expected);
      if (c.expected == FolderLock::State::InUse) {
        EXPECT_EQ(lock.holderText(), "another process");
      }
    }
    EXPECT_EQ(flockFailuresLeft, 0);
  }
}

}  // namespace
