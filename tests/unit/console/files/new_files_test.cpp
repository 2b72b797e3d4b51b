// Files made new: never over an existing name in any letter case, and a failed write
// leaves neither the file nor its hidden temporary.
#include "console/files/new_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "console/files/file_system_calls.h"
#include "console/files/temporary_files.h"
#include "error_of.h"
#include "support/file_system_calls_override.h"
#include "support/folder_facts.h"
#include "temp_folder.h"

namespace {

TEST(NewFiles, MakesAMissingFileWithItsContent) {
  TempFolder folder;
  EXPECT_TRUE(createNewFile("MOX.TXT", "codes\r\n"));
  EXPECT_EQ(folder.read("MOX.TXT"), "codes\r\n");
  // The folder must hold this one name and nothing else, which also shows that no hidden temporary
  // stayed behind.
  EXPECT_EQ(folderNames(folder.path()), std::vector<std::string>{"MOX.TXT"});
}

TEST(NewFiles, LeavesAFileOfTheNameInAnyLetterCase) {
  // On a file system that tells letter cases apart, mox.txt and Mox.Txt would not stop MOX.TXT
  // from being made, so only a search of the folder's names finds them.
  for (const char* existing : {"MOX.TXT", "mox.txt", "Mox.Txt"}) {
    TempFolder folder;
    folder.write(existing, "mine");
    EXPECT_FALSE(createNewFile("MOX.TXT", "codes")) << existing;
    EXPECT_EQ(folder.read(existing), "mine");
    EXPECT_EQ(folderNames(folder.path()), std::vector<std::string>{existing});
  }
}

// An empty file left by a run that was killed is made again; an empty file of another user
// (a member of a shared folder) is theirs and stays.
TEST(NewFiles, OnlyTheUsersOwnEmptyLeftoverIsRemoved) {
  TempFolder folder;
  folder.write("ZARVDAT1.DAT", "");
  removeEmptyLeftover("ZARVDAT1.DAT");
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "ZARVDAT1.DAT"));
  if (::geteuid() != 0) GTEST_SKIP() << "a file of another user needs root";
  folder.write("ZARVDAT2.DAT", "");
  ASSERT_EQ(::chown((folder.path() / "ZARVDAT2.DAT").c_str(), 65534, 65534), 0);
  removeEmptyLeftover("ZARVDAT2.DAT");
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "ZARVDAT2.DAT"));
}

TEST(NewFiles, ALinkThatPointsNowhereCountsAsAFile) {
  TempFolder folder;
  // The target's folder is missing, so a check that follows links would find nothing here. The
  // name itself has to count as taken.
  std::filesystem::create_symlink("elsewhere/MOX.TXT", folder.path() / "MOX.TXT");
  EXPECT_FALSE(createNewFile("MOX.TXT", "codes"));
  EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / "MOX.TXT"));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "elsewhere"));
}

// A name that appears between the check and the link: the link fails and the file that
// appeared stays as it is.
TEST(NewFiles, PlacingOverANameThatAppearedMeanwhileKeepsThatFile) {
  TempFolder folder;
  const std::string hidden = temporaryNameFor("ZARVDAT1.DAT");
  EXPECT_EQ(hidden.front(), '.');
  folder.write(hidden, "new robot");
  folder.write("ZARVDAT1.DAT", "the other run's robot");
  EXPECT_FALSE(placeNewFile(hidden, "ZARVDAT1.DAT"));
  EXPECT_EQ(folder.read("ZARVDAT1.DAT"), "the other run's robot");
  EXPECT_EQ(folderNames(folder.path()), std::vector<std::string>{"ZARVDAT1.DAT"});
}

struct FailingCall {
  const char* name;
  void (*breakIt)(FileSystemCalls&);
  int code;
};

// The calls fail at different stages: open before there is a file, write and fsync with a
// temporary on disk, link with a finished one. EIO from link is a real failure and gives 57,
// unlike the EPERM below, which leads to another way of making the file.
const FailingCall FailingCalls[] = {
    {"WriteDiskFull",
     [](FileSystemCalls& calls) {
       calls.write = [](int, const void*, std::size_t) -> ssize_t {
         errno = ENOSPC;
         return -1;
       };
     },
     61},
    {"FsyncIoError",
     [](FileSystemCalls& calls) {
       calls.fsync = [](int) {
         errno = EIO;
         return -1;
       };
     },
     57},
    {"OpenRefused",
     [](FileSystemCalls& calls) {
       calls.open = [](const char*, int, mode_t) {
         errno = EACCES;
         return -1;
       };
     },
     70},
    {"LinkIoError",
     [](FileSystemCalls& calls) {
       calls.link = [](const char*, const char*) {
         errno = EIO;
         return -1;
       };
     },
     57},
};

class NewFileFailure : public ::testing::TestWithParam<FailingCall> {};

TEST_P(NewFileFailure, RaisesItsCodeAndLeavesNothing) {
  TempFolder folder;
  int code = 0;
  {
    FileSystemCallsOverride seam;
    GetParam().breakIt(seam.calls());
    code = errorOf([] { static_cast<void>(createNewFile("MOX.TXT", std::string(100000, 'x'))); });
  }
  EXPECT_EQ(code, GetParam().code);
  EXPECT_TRUE(folderNames(folder.path()).empty()) << folderNames(folder.path()).front();
}

// The new name lasts only once the folder is flushed: a flush that fails is the file's
// failure, so that it is never said made before it is on disk. The file stays whole under
// its name, for a rerun to find.
int fsyncsMade = 0;
TEST(NewFiles, AFolderThatCannotBeFlushedFailsTheNewFile) {
  TempFolder folder;
  int code = 0;
  {
    FileSystemCallsOverride seam;
    fsyncsMade = 0;
    // The first flush is the file's own, the second the folder's.
    seam.calls().fsync = [](int fd) {
      if (++fsyncsMade == 2) {
        errno = EIO;
        return -1;
      }
      return systemFileCalls().fsync(fd);
    };
    code = errorOf([] { static_cast<void>(createNewFile("MOX.TXT", "text")); });
  }
  EXPECT_EQ(code, 57);
  EXPECT_EQ(folderNames(folder.path()), std::vector<std::string>{"MOX.TXT"});
  EXPECT_EQ(folder.read("MOX.TXT"), "text");
}

// Where the file system has no hard links, and no rename that never replaces either, a file
// is made under its name and then written. A kill at any call of that, then a rerun that
// takes an empty file for a missing one: the file is whole, never empty or cut.
int callsMade = 0;
// Counted from 1; 0 kills at no call, as the count is raised before it is compared.
int killAt = 0;

void killAtTheCall() {
  // SIGKILL runs no destructor or handler, so the disk keeps just what the earlier calls did; the
  // fake has not yet done its own work.
  if (++callsMade == killAt) ::kill(::getpid(), SIGKILL);
}

TEST(NewFilesWithoutLinks, AKillAtAnyCallThenARerunLeavesTheWholeFile) {
  const std::string content(5000, '7');
  const auto breakLinks = [](FileSystemCalls& calls) {
    calls.link = [](const char*, const char*) {
      killAtTheCall();
      errno = EPERM;
      return -1;
    };
    calls.renameNoReplace = [](const char*, const char*) {
      killAtTheCall();
      errno = EINVAL;
      return -1;
    };
    calls.open = [](const char* path, int flags, mode_t mode) {
      killAtTheCall();
      return systemFileCalls().open(path, flags, mode);
    };
    calls.write = [](int fd, const void* data, std::size_t size) {
      killAtTheCall();
      return systemFileCalls().write(fd, data, size);
    };
    calls.fsync = [](int fd) {
      killAtTheCall();
      return systemFileCalls().fsync(fd);
    };
  };
  bool finished = false;
  for (int call = 1; !finished; ++call) {
    SCOPED_TRACE("killed at call " + std::to_string(call));
    TempFolder folder;
    const pid_t child = ::fork();
    if (child == 0) {
      breakLinks(fileSystemCalls());
      callsMade = 0;
      killAt = call;
      errorOf([&] { static_cast<void>(createNewFile("ZARVDAT1.DAT", content)); });
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    finished = WIFEXITED(status);
    if (std::filesystem::exists(folder.path() / "ZARVDAT1.DAT")) {
      const std::string left = folder.read("ZARVDAT1.DAT");
      EXPECT_TRUE(left.empty() || left == content) << left.size() << " bytes";
    }
    {
      FileSystemCallsOverride seam;
      breakLinks(seam.calls());
      killAt = 0;
      removeEmptyLeftover("ZARVDAT1.DAT");
      static_cast<void>(createNewFile("ZARVDAT1.DAT", content));  // killed on the way
    }
    EXPECT_EQ(folder.read("ZARVDAT1.DAT"), content);
    ASSERT_LT(call, 50);
  }
}

INSTANTIATE_TEST_SUITE_P(Calls, NewFileFailure, ::testing::ValuesIn(FailingCalls),
                         [](const ::testing::TestParamInfo<FailingCall>& test) {
                           return std::string(test.param.name);
                         });

}  // namespace
