// What another user can put into a shared folder in the shape of the writer's temporaries
// is never removed: a link (to a file of the user's, which must stay), a pipe, a file of
// another owner. Each is named once, and the program's own stale temporary still goes.
#include "console/files/own_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "console/files/temporary_files.h"
#include "support/temp_folder.h"
#include "support/written_files.h"

namespace {

namespace fs = std::filesystem;

std::string endedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return std::to_string(child);
}

TEST(OwnFiles, OnlyTheUsersOwnStaleTemporariesAreRemoved) {
  TempFolder folder;
  const std::string ended = endedProcess();
  const std::string own = ".ZARVDAT1.DAT." + ended + ".0.tmp";
  const std::string link = ".ZARVDAT2.DAT." + ended + ".0.tmp";
  const std::string pipe = ".ZARVDAT3.DAT." + ended + ".0.tmp";
  const std::string foreign = ".ZARVDAT4.DAT." + ended + ".0.tmp";
  folder.write(own, "half");
  folder.write("notes.txt", "the user's own");
  fs::create_symlink("notes.txt", link);
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::vector<std::string> expected = {"ignored " + link + ": it is a symbolic link",
                                       "ignored " + pipe + ": it is no plain file"};
  // Another user's file needs the superuser to make; without, that case is left out.
  if (::geteuid() == 0) {
    folder.write(foreign, "the other's");
    ASSERT_EQ(::chown(foreign.c_str(), 63002, 63000), 0);
    expected.push_back("ignored " + foreign + ": it belongs to user 63002");
  }
  std::vector<std::string> leftAlone;
  EXPECT_EQ(removeStaleTemporaries(TestWrittenFiles, leftAlone), 1);
  std::sort(leftAlone.begin(), leftAlone.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(leftAlone, expected);
  EXPECT_FALSE(fs::exists(own));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(folder.read("notes.txt"), "the user's own");
  EXPECT_TRUE(fs::is_fifo(pipe));
  if (::geteuid() == 0) {
    EXPECT_EQ(folder.read(foreign), "the other's");
  }
  // Said once, however often the start looks.
  removeStaleTemporaries(TestWrittenFiles, leftAlone);
  EXPECT_EQ(linesToTell(leftAlone).size(), expected.size());
}

// The one rule of trust, by what fstat says: a plain file of the user's; a folder and a file
// the program would apply (a journal) that neither its group nor others may write either.
TEST(OwnFiles, EachKindOfFileIsTrustedByItsOneRule) {
  struct Case {
    const char* what;
    mode_t mode;
    bool own;
    const char* file;
    const char* folder;
    const char* toApply;
  };
  const Case cases[] = {
      {"a plain file only the user writes", S_IFREG | 0600, true, "", "it is no folder", ""},
      {"a plain file the group writes", S_IFREG | 0660, true, "", "it is no folder",
       "its group may write it"},
      {"a plain file others write", S_IFREG | 0606, true, "", "it is no folder",
       "others may write it"},
      {"another user's plain file", S_IFREG | 0600, false, "it belongs to user 63002",
       "it is no folder", "it belongs to user 63002"},
      {"a symbolic link", S_IFLNK | 0777, true, "it is a symbolic link", "it is a symbolic link",
       "it is a symbolic link"},
      {"a pipe", S_IFIFO | 0600, true, "it is no plain file", "it is no folder",
       "it is no plain file"},
      {"a folder only the user writes", S_IFDIR | 0700, true, "it is no plain file", "",
       "it is no plain file"},
      {"a folder the group writes", S_IFDIR | 0770, true, "it is no plain file",
       "its group may write it", "it is no plain file"},
  };
  for (const Case& c : cases) {
    struct stat info {};
    info.st_mode = c.mode;
    info.st_uid = c.own ? ::geteuid() : 63002;
    EXPECT_EQ(distrustOfFile(info), c.file) << c.what;
    EXPECT_EQ(distrustOfFolder(info), c.folder) << c.what;
    EXPECT_EQ(distrustOfFileToApply(info), c.toApply) << c.what;
  }
}

// Each line is told once in the order met, and a flood of one reason is summed up in one line
// with its count; 100,000 lines of a planted folder take no longer than a blink.
TEST(OwnFiles, EachLineIsToldOnceAndAFloodIsSummedUp) {
  std::vector<std::string> lines = {"ignored A: it is a symbolic link", "other words",
                                    "ignored B: it is a symbolic link", "other words"};
  for (int n = 0; n < 100000; ++n) {
    lines.push_back(leftAloneLine(".T." + std::to_string(n) + ".tmp", "it belongs to user 63002"));
  }
  lines.push_back("ignored A: it is a symbolic link");
  lines.push_back(leftAloneLine(".T.7.tmp", "it belongs to user 63002"));
  EXPECT_EQ(linesToTell(lines), (std::vector<std::string>{
                                    "ignored A: it is a symbolic link",
                                    "other words",
                                    "ignored B: it is a symbolic link",
                                    "ignored .T.0.tmp: it belongs to user 63002",
                                    "ignored 99999 more for the same reason: it belongs to user 63002",
                                }));
}

}  // namespace
