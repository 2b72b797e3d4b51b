// The hidden temporaries a file is written under: readable by their owner only, and those
// that a killed writer left behind removed at the next start, beside a link's target too.
#include "console/files/temporary_files.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "console/files/file_system_calls.h"
#include "console/saving/number_file_writer.h"
#include "console/text/error_code.h"
#include "support/ended_process.h"
#include "support/file_system_calls_override.h"
#include "support/folder_facts.h"
#include "support/no_versions.h"
#include "support/temp_folder.h"
#include "support/written_files.h"

namespace {

namespace fs = std::filesystem;

TEST(Temporary, IsReadableByItsOwnerOnlyUntilItTakesItsPlace) {
  TempFolder folder;
  folder.write("OLD.DAT", "1\r\n");
  ::chmod("OLD.DAT", 0644);
  const mode_t previousMask = ::umask(0);
  for (const char* name : {"OLD.DAT", "NEW.DAT"}) {
    SCOPED_TRACE(name);
    NumberFileWriter writer = NumberFileWriter::open(name, noVersionsKept(), FolderSync::now(), std::nullopt);
    writer.writeLine({2});
    std::vector<std::string> temporaries;
    for (const std::string& entry : folderNames()) {
      if (entry.ends_with(".tmp")) temporaries.push_back(entry);
    }
    ASSERT_EQ(temporaries.size(), 1u);
    EXPECT_EQ(permissionsOf(temporaries[0].c_str()), 0600u);
    writer.close();
  }
  ::umask(previousMask);
  EXPECT_EQ(permissionsOf("OLD.DAT"), 0644u);
  EXPECT_EQ(permissionsOf("NEW.DAT"), 0666u);
}

// Nobody can plant a temporary's name beforehand: the names are random, made exclusively and
// tried again while taken; where every name tried is taken, the save says so in words and
// leaves the file as it was.
TEST(Temporary, NamesCannotBeGuessedAndATakenOneIsNamedAsTheCause) {
  TempFolder folder;
  folder.write("OLD.DAT", "1\r\n");
  EXPECT_NE(temporaryNameFor("OLD.DAT"), temporaryNameFor("OLD.DAT"));
  // The names the writer would once have tried first.
  for (int n = 0; n <= 100; ++n) {
    folder.write(".OLD.DAT." + std::to_string(::getpid()) + "." + std::to_string(n) + ".tmp", "x");
  }
  {
    NumberFileWriter writer = NumberFileWriter::open("OLD.DAT", noVersionsKept(), FolderSync::now(), std::nullopt);
    writer.writeLine({2});
    writer.close();
  }
  EXPECT_EQ(folder.read("OLD.DAT"), "2\r\n");
  FileSystemCallsOverride seam;
  seam.calls().open = [](const char* path, int flags, mode_t mode) {
    if ((flags & O_EXCL) != 0) {
      errno = EEXIST;
      return -1;
    }
    return systemFileCalls().open(path, flags, mode);
  };
  for (const char* name : {"OLD.DAT", "NEW.DAT"}) {
    SCOPED_TRACE(name);
    try {
      NumberFileWriter writer = NumberFileWriter::open(name, noVersionsKept(), FolderSync::now(), std::nullopt);
      writer.writeLine({3});
      writer.close();
      ADD_FAILURE() << "saved without a temporary";
    } catch (const ErrorCode& failure) {
      EXPECT_EQ(failure.meaning(), TemporaryNamesTakenMeaning);
    }
  }
  EXPECT_EQ(folder.read("OLD.DAT"), "2\r\n");
}

TEST(Temporary, StaleOnesOfEndedProcessesAreRemovedAtStart) {
  TempFolder folder;
  const std::string ended = std::to_string(endedProcess());
  const std::string own = std::to_string(::getpid());
  const std::vector<std::string> stale = {
      ".ZARVDAT1.DAT." + ended + ".0.tmp", ".KEEP.ZRV." + ended + ".17.tmp",
      ".robot.mox." + ended + ".2.tmp", ".MOX.TXT." + ended + ".0.tmp",
      // the hidden name a new workspace file is written under, and its own temporary
      "..ZRVMAX.DAT." + ended + ".0.tmp." + ended + ".0.tmp"};
  const std::vector<std::string> kept = {
      ".ZARVDAT2.DAT." + own + ".0.tmp",  // this process is writing it
      ".ZARVDAT3.DAT.1.0.tmp",            // process 1 runs
      "ZARVDAT4.DAT." + ended + ".0.tmp",  // not hidden: not a temporary of the program
      "." + ended + ".0.tmp",              // no file name in it
      ".ZARVDAT5.DAT." + ended + ".x.tmp",
      ".ZARVDAT6.DAT." + ended + ".0.tmpx",
      ".ZARVDAT7.DAT.12a.0.tmp",
      ".notes." + ended + ".1.tmp",  // a hidden file of the user's in the same shape
      ".NOTES.TXT." + ended + ".1.tmp",
      "ZARVDAT1.DAT",
  };
  for (const std::string& name : stale) folder.write(name, "half");
  for (const std::string& name : kept) folder.write(name, "keep");
  fs::create_directory(".FOLDER.ZRV." + ended + ".0.tmp");
  std::vector<std::string> leftAlone;
  EXPECT_EQ(removeStaleTemporaries(TestWrittenFiles, leftAlone), static_cast<int>(stale.size()));
  std::vector<std::string> expected = kept;
  expected.push_back(".FOLDER.ZRV." + ended + ".0.tmp");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folderNames(), expected);
}

// A workspace file that is a link into another folder has its temporary beside the target;
// one of a writer that was killed goes at the next start, others of that folder stay.
TEST(StaleTemporaries, BesideALinksTargetAreRemovedToo) {
  TempFolder folder;
  fs::create_directory("robots");
  folder.write("robots/red.dat", "1\r\n");
  fs::create_symlink("robots/red.dat", "ZARVDAT1.DAT");
  const std::string ended = std::to_string(endedProcess());
  const std::vector<std::string> stale = {".red.dat." + ended + ".0.tmp"};
  const std::vector<std::string> kept = {
      ".blue.dat." + ended + ".0.tmp",                  // of another file there
      ".red.dat.1.0.tmp",                               // its writer runs
      ".red.dat." + ended + ".0.tmp.old",               // not the pattern
      "red.dat"};
  for (const std::string& name : stale) folder.write("robots/" + name, "half");
  for (const std::string& name : kept) folder.write("robots/" + name, "keep");
  std::vector<std::string> leftAlone;
  EXPECT_EQ(removeStaleTemporaries(TestWrittenFiles, leftAlone), 1);
  std::vector<std::string> expected = kept;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folderNames("robots"), expected);
}

}  // namespace
