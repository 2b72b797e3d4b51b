// File names as the PC finds them: the exact name first, else one that differs only in
// letter case, and what a folder that cannot be read does to that.
#include "console/files/file_name_lookup.h"

#include <gtest/gtest.h>
#include <dirent.h>

#include <cerrno>
#include <string>
#include <vector>

#include "console/files/file_system_calls.h"
#include "console/files/number_file_reader.h"
#include "console/saving/number_file_writer.h"
#include "support/error_of.h"
#include "support/file_system_calls_override.h"
#include "support/folder_facts.h"
#include "support/no_versions.h"
#include "support/temp_folder.h"

namespace {

// ---------------------------------------------------------------------------------------
// File names

TEST(ResolveFileName, PrefersTheExactNameThenOneThatDiffersInCase) {
  TempFolder folder;
  folder.write("zarvdat1.dat", "1");
  folder.write("ZarvDat2.Dat", "2");
  folder.write("ZARVDAT2.DAT", "2");
  folder.write("zrvmax.dat", "");
  EXPECT_EQ(resolveFileName("ZARVDAT1.DAT"), "zarvdat1.dat");
  EXPECT_EQ(resolveFileName("ZARVDAT2.DAT"), "ZARVDAT2.DAT");
  EXPECT_EQ(resolveFileName("zarvdat2.dat"), "ZARVDAT2.DAT");
  EXPECT_EQ(resolveFileName("ZARVDAT3.DAT"), "ZARVDAT3.DAT");
  EXPECT_EQ(resolveFileName("ZRVMAX.DA"), "ZRVMAX.DA");
}

TEST(ResolveFileName, ReaderAndWriterUseTheFileOfAnyCase) {
  TempFolder folder;
  folder.write("zarvdat1.dat", "4,5\r\n");
  NumberFileReader reader = NumberFileReader::open("ZARVDAT1.DAT");
  EXPECT_EQ(reader.readInteger(), 4);
  reader.close();

  NumberFileWriter writer = NumberFileWriter::open("ZARVDAT1.DAT", noVersionsKept(), FolderSync::now(), std::nullopt);
  writer.writeLine({7});
  writer.close();
  EXPECT_EQ(folderNames(), std::vector<std::string>{"zarvdat1.dat"});
  EXPECT_EQ(folder.read("zarvdat1.dat"), "7\r\n");
}
// ---------------------------------------------------------------------------------------
// A folder that cannot be read

int failure = 0;

DIR* failingOpendir(const char*) {
  errno = failure;
  return nullptr;
}
dirent* failingReaddir(DIR*) {
  errno = failure;
  return nullptr;
}

// With the name in other letter case on disk, a failing scan must not lead to a second file
// under the name as typed.
TEST(FolderScanFailure, RaisesItsErrorAndWritesNothing) {
  struct Case {
    const char* label;
    int errnoValue;
    void (*install)(FileSystemCalls&);
    int expected;
  };
  const Case cases[] = {
      {"opendir", EIO, [](FileSystemCalls& c) { c.opendir = failingOpendir; }, 57},
      {"readdir", EIO, [](FileSystemCalls& c) { c.readdir = failingReaddir; }, 57},
      {"opendir refused", EACCES, [](FileSystemCalls& c) { c.opendir = failingOpendir; }, 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    folder.write("zarvdat1.dat", "5\r\n");
    FileSystemCallsOverride seam;
    failure = c.errnoValue;
    c.install(seam.calls());
    EXPECT_EQ(errorOf([] { NumberFileWriter::open("ZARVDAT1.DAT", noVersionsKept(), FolderSync::now(), std::nullopt); }), c.expected);
    EXPECT_EQ(errorOf([] { NumberFileReader::open("ZARVDAT1.DAT"); }), c.expected);
    // The exact name needs no scan.
    EXPECT_EQ(errorOf([] { NumberFileReader::open("zarvdat1.dat"); }), 0);
    EXPECT_EQ(folderNames(), std::vector<std::string>{"zarvdat1.dat"});
  }
}

}  // namespace
