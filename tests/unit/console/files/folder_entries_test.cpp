// The listings' reading of the folder: the type of an entry from the folder read where the
// file system gives it, a stat only where it does not (a link, an unknown type) or where a
// listing shows sizes and times.
#include "console/files/folder_entries.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "console/files/file_system_calls.h"
#include "file_system_calls_override.h"
#include "temp_folder.h"

namespace {

int statCalls = 0;
bool hideTypes = false;

// The seam with its stat calls counted and, when asked, the folder read giving no types,
// as some file systems do.
struct CountingCalls {
  FileSystemCallsOverride guard;
  CountingCalls() {
    statCalls = 0;
    hideTypes = false;
    fileSystemCalls().stat = [](const char* path, struct stat* info) {
      ++statCalls;
      return systemFileCalls().stat(path, info);
    };
    fileSystemCalls().lstat = [](const char* path, struct stat* info) {
      ++statCalls;
      return systemFileCalls().lstat(path, info);
    };
    fileSystemCalls().readdir = [](DIR* folder) {
      dirent* entry = systemFileCalls().readdir(folder);
      if (entry != nullptr && hideTypes) entry->d_type = DT_UNKNOWN;
      return entry;
    };
  }
};

struct Shown {
  std::u32string name;
  bool isDirectory;
  bool operator==(const Shown&) const = default;
};

std::vector<Shown> shown(const std::vector<FolderEntry>& entries) {
  std::vector<Shown> result;
  for (const FolderEntry& entry : entries) result.push_back({entry.name, entry.isDirectory});
  return result;
}

TEST(FolderEntries, TypesComeFromTheFolderReadAndOnlyLinksAndUnknownTypesAreLookedAt) {
  TempFolder folder;
  folder.write("b.zrv", "1\r\n");
  folder.write("A.ZRV", "22\r\n");
  ASSERT_EQ(mkdir("Robots", 0755), 0);
  ASSERT_EQ(symlink("Robots", "link"), 0);
  ASSERT_EQ(symlink("nowhere", "dangling"), 0);
  const std::vector<Shown> expected = {{U"A.ZRV", false},
                                       {U"b.zrv", false},
                                       {U"dangling", false},
                                       {U"link", true},
                                       {U"Robots", true}};
  const struct {
    const char* label;
    bool typesHidden;
    int stats;  // the dangling link takes two: its target, then itself
  } cases[] = {{"types given", false, 3}, {"types unknown", true, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    CountingCalls calls;
    hideTypes = c.typesHidden;
    std::vector<FolderEntry> entries = readFolderEntries();
    EXPECT_EQ(shown(entries), expected);
    EXPECT_EQ(statCalls, c.stats);
    // Sizes and times cost one look at each entry, and only when asked for.
    statCalls = 0;
    addSizesAndTimes(entries);
    EXPECT_EQ(statCalls, 6);
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].size, 4u);
    EXPECT_EQ(entries[1].size, 3u);
    EXPECT_EQ(entries[3].size, 0u);
    EXPECT_GT(entries[0].modified, 0);
  }
}

// An entry removed between the folder read and the look at its size is left out.
TEST(FolderEntries, AnEntryGoneBeforeItsSizeIsReadIsLeftOut) {
  TempFolder folder;
  folder.write("KEEP.ZRV", "1\r\n");
  folder.write("GONE.ZRV", "1\r\n");
  std::vector<FolderEntry> entries = readFolderEntries();
  ASSERT_EQ(entries.size(), 2u);
  ASSERT_EQ(unlink("GONE.ZRV"), 0);
  addSizesAndTimes(entries);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, U"KEEP.ZRV");
}

}  // namespace
