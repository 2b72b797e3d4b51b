// What a quit flushes to disk, and in which order: each new file and each kept version
// once, each folder once after its renames, and the versions lasting before any file is
// replaced, so that a power loss at any moment leaves every file old or new, and every new
// one's old bytes among the versions.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "console/files/file_history.h"
#include "console/files/file_system_calls.h"
#include "console/files/folder_syncs.h"
#include "file_system_calls_override.h"
#include "temp_folder.h"
#include "workspace/robot_records.h"

namespace {

// The calls that decide what lasts: each flush with the path it was opened by, each rename.
std::vector<std::string> events;
std::map<int, std::string> openPaths;

struct RecordingCalls {
  FileSystemCallsOverride guard;
  RecordingCalls() {
    events.clear();
    openPaths.clear();
    fileSystemCalls().open = [](const char* path, int flags, mode_t mode) {
      const int fd = systemFileCalls().open(path, flags, mode);
      if (fd >= 0) openPaths[fd] = path;
      return fd;
    };
    // The versions are made relative to their open folder: named here by that folder's path.
    fileSystemCalls().openat = [](int dirfd, const char* path, int flags, mode_t mode) {
      const int fd = systemFileCalls().openat(dirfd, path, flags, mode);
      if (fd >= 0) openPaths[fd] = openPaths[dirfd] + "/" + path;
      return fd;
    };
    fileSystemCalls().renameat = [](int folder, const char* from, const char* to, unsigned flags) {
      events.push_back("rename " + openPaths[folder] + "/" + from + " " + openPaths[folder] + "/" + to);
      return systemFileCalls().renameat(folder, from, to, flags);
    };
    fileSystemCalls().fsync = [](int fd) {
      events.push_back("fsync " + openPaths[fd]);
      return systemFileCalls().fsync(fd);
    };
    fileSystemCalls().rename = [](const char* from, const char* to) {
      events.push_back(std::string("rename ") + from + " " + to);
      return systemFileCalls().rename(from, to);
    };
  }
};

std::size_t countOf(const std::string& prefix) {
  return static_cast<std::size_t>(std::count_if(
      events.begin(), events.end(), [&](const std::string& e) { return e.starts_with(prefix); }));
}

std::size_t firstIndex(const std::string& prefix) {
  return static_cast<std::size_t>(
      std::find_if(events.begin(), events.end(),
                   [&](const std::string& e) { return e.starts_with(prefix); }) -
      events.begin());
}

struct QuitSyncs : ::testing::Test {
  TempFolder folder;
  RobotWorkspace workspace;
  VersionKeeper versions{VersionKeeping::BestEffort, LargestRecordBytes, {}, {}};
  QuitSyncs() {
    workspace.robotCount = 6;
    for (int n = 1; n <= 6; ++n) workspace.robot(n) = Robot{DefaultProgram, StandardHardware};
    EXPECT_TRUE(saveEveryWorkspaceFile(workspace, versions).empty());
  }

  void changeEveryRobot(std::int16_t armor) {
    for (int n = 1; n <= 6; ++n) workspace.robot(n).hardware.armor = armor;
  }
};

TEST_F(QuitSyncs, SixChangedRobotsFlushEachFileOnceAndEachFolderOnceAfterItsRenames) {
  const struct {
    const char* label;
    std::size_t folderFlushes;
  } quits[] = {
      // The history folder is made by the first: its name in the workspace folder is
      // flushed before any file is replaced, then that folder once more after the renames.
      {"first quit with versions", 3},
      {"a later quit", 2},
  };
  std::int16_t armor = 110;
  for (const auto& quit : quits) {
    SCOPED_TRACE(quit.label);
    changeEveryRobot(armor += 10);
    RecordingCalls calls;
    EXPECT_TRUE(saveEveryWorkspaceFile(workspace, versions).empty());
    EXPECT_EQ(countOf("fsync ./.ZARVDAT"), 6u) << "each new file";
    EXPECT_EQ(countOf("fsync .zozizavi-history/."), 6u) << "each version";
    EXPECT_EQ(countOf("fsync"), 12u + quit.folderFlushes);
    // Every version and the history folder last before the first file is replaced.
    const std::size_t firstReplace = firstIndex("rename ./.ZARVDAT");
    ASSERT_LT(firstReplace, events.size());
    const auto historyFlush = std::find(events.begin(), events.end(), "fsync .zozizavi-history");
    EXPECT_LT(historyFlush - events.begin(), static_cast<std::ptrdiff_t>(firstReplace));
    EXPECT_EQ(countOf("rename .zozizavi-history/"), 6u);
    for (std::size_t i = firstReplace; i < events.size(); ++i) {
      EXPECT_FALSE(events[i].starts_with("rename .zozizavi-history/")) << events[i];
    }
    // Each new file is flushed before its rename, the workspace folder once after the last.
    for (std::size_t i = firstReplace; i < events.size(); ++i) {
      if (!events[i].starts_with("rename ")) continue;
      const std::string temporary = events[i].substr(7, events[i].find(' ', 7) - 7);
      EXPECT_EQ(events[i - 1], "fsync " + temporary);
    }
    EXPECT_EQ(events.back(), "fsync .");
    EXPECT_EQ(countOf("rename ./.ZARVDAT"), 6u);
    EXPECT_EQ(versionsOf("ZARVDAT6.DAT", versions.leftAlone).size(), quit.folderFlushes == 3 ? 1u : 2u);
  }
}

// A workspace folder that cannot be flushed after the renames is the quit's failure: the
// files may not last, and the user is asked as for any file not saved.
TEST_F(QuitSyncs, AWorkspaceFolderThatCannotBeFlushedFailsTheQuit) {
  changeEveryRobot(150);
  RecordingCalls calls;
  fileSystemCalls().fsync = [](int fd) {
    if (openPaths[fd] == ".") {
      errno = EIO;
      return -1;
    }
    return systemFileCalls().fsync(fd);
  };
  const std::vector<WorkspaceSaveFailure> failures = saveEveryWorkspaceFile(workspace, versions);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures.front().failure.code(), error::DeviceIoError);
  // The flush was to make every rename last: it counts against all six robots.
  EXPECT_EQ(failures.front().robots, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

// The quit's batch is handed to its writers, and changes nothing for a writer it was not
// handed: that one flushes now, while the batch flushes each of its folders once.
TEST(FolderSync, NowFlushesAtOnceAndABatchOnceAFolderWhenAsked) {
  TempFolder folder;
  ASSERT_EQ(::mkdir("A", 0700), 0);
  ASSERT_EQ(::mkdir("B", 0700), 0);
  RecordingCalls calls;
  fileSystemCalls().fsync = [](int fd) {
    events.push_back("fsync " + openPaths[fd]);
    if (openPaths[fd] == "B") {
      errno = EIO;
      return -1;
    }
    return systemFileCalls().fsync(fd);
  };
  {
    FolderSyncBatch batch;
    const FolderSync batched = FolderSync::into(batch);
    EXPECT_EQ(batched.syncOrDefer("A", {}), 0);
    EXPECT_EQ(batched.syncOrDefer("B", {}), 0);
    EXPECT_EQ(batched.syncOrDefer("A", "A/ONE.DAT"), 0);
    EXPECT_EQ(batched.syncOrDefer("B", "B/TWO.DAT"), 0);
    EXPECT_EQ(batched.syncOrDefer("B", "B/THREE.DAT"), 0);
    EXPECT_EQ(FolderSync::now().syncOrDefer("B", "B/ALONE.DAT"), EIO);
    EXPECT_EQ(events, std::vector<std::string>{"fsync B"});

    const std::vector<FolderSyncFailure> failures = batch.flush();
    EXPECT_EQ(events, (std::vector<std::string>{"fsync B", "fsync A", "fsync B"}));
    // The failure names the first file the flush was for.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].folder, "B");
    EXPECT_EQ(failures[0].file, "B/TWO.DAT");
    EXPECT_EQ(failures[0].errnoValue, EIO);
    EXPECT_TRUE(batch.flush().empty()) << "a folder flushed is noted no more";

    EXPECT_EQ(batched.syncOrDefer("A", "A/ONE.DAT"), 0);
    EXPECT_EQ(events.size(), 3u);
  }
  // What a batch still held when it went is flushed then.
  EXPECT_EQ(events, (std::vector<std::string>{"fsync B", "fsync A", "fsync B", "fsync A"}));
}

}  // namespace
