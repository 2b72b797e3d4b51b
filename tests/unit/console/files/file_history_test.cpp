// The earlier versions the writer keeps: only of old bytes that differ, the newest up to
// the limit, in the state folder when the workspace cannot take them, whole or not at all,
// and never at the cost of the save unless a restore asks for it.
#include "console/files/file_history.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "console/files/file_system_calls.h"
#include "console/saving/number_file_writer.h"
#include "console/text/error_code.h"
#include "support/ended_process.h"
#include "support/file_system_calls_override.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The largest file the tests keep a version of.
constexpr std::size_t LargestTestVersion = 1 << 20;

// The keeper of a run, as the programs' mains make one.
VersionKeeper keeper{VersionKeeping::BestEffort, LargestTestVersion, {}, {}};

void writeValue(const std::string& name, std::int16_t value) {
  NumberFileWriter writer = NumberFileWriter::open(name, keeper, FolderSync::now(), std::nullopt);
  writer.writeLine({value});
  writer.close();
}

// The bytes of a version, read as the tools read one.
std::string readFileBytes(const FileVersion& version) {
  std::string why;
  const std::optional<VersionSizedBytes> read = readVersion(version, LargestTestVersion, why);
  EXPECT_TRUE(read && read->bytes) << why;
  return read && read->bytes ? *read->bytes : std::string();
}

std::vector<FileVersion> versionsOf(const std::string& name) {
  return ::versionsOf(name, keeper.leftAlone);
}

std::vector<FileVersion> listVersions() { return ::listVersions(keeper.leftAlone); }

std::size_t entriesIn(const fs::path& folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
  return count;
}

class FileHistory : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("XDG_STATE_HOME", (folder.path() / "state").c_str(), 1);
    keeper = VersionKeeper{VersionKeeping::BestEffort, LargestTestVersion, {}, {}};
  }

  // The one state folder of the test's workspace.
  fs::path stateVersions() const {
    for (const auto& entry : fs::directory_iterator(folder.path() / "state/zozizavi/history")) {
      return entry.path();
    }
    return {};
  }

  TempFolder folder;
};

TEST_F(FileHistory, OnlyOldBytesThatDifferAreKept) {
  struct Case {
    const char* what;
    const char* oldBytes;  // nullptr: no file yet
    std::int16_t newValue;
    std::size_t versions;
    bool secondName = false;  // a hard link makes the writer rewrite the file in place
  };
  const Case cases[] = {
      {"a new file", nullptr, 1, 0},
      {"the same bytes", "1\r\n", 1, 0},
      {"the same robot in other bytes", "1\n", 1, 1},
      {"other bytes", "2\r\n", 1, 1},
      {"other bytes rewritten in place", "2\r\n", 1, 1, true},
      {"the same bytes rewritten in place", "1\r\n", 1, 0, true},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "CASE" + std::to_string(++number) + ".DAT";
    if (c.oldBytes != nullptr) folder.write(name, c.oldBytes);
    if (c.secondName) fs::create_hard_link(name, name + ".LINK");
    writeValue(name, c.newValue);
    const std::vector<FileVersion> versions = versionsOf(name);
    ASSERT_EQ(versions.size(), c.versions);
    if (c.versions == 1) {
      EXPECT_EQ(readFileBytes(versions[0]), c.oldBytes);
    }
    if (c.secondName) {
      EXPECT_EQ(folder.read(name + ".LINK"), "1\r\n") << "not rewritten in place";
    }
  }
}

TEST_F(FileHistory, KeepsTheNewestVersionsUpToTheLimitOldestGoingFirst) {
  const int limit = versionLimit();
  ASSERT_GE(limit, 3) << "a limit this small leaves nothing to prune";
  writeValue("zarvdat1.dat", 0);
  writeValue("ZARVDAT2.DAT", 0);
  writeValue("ZARVDAT2.DAT", 1);
  // Each write keeps the value before it: 0 to limit + 2, of which 0, 1 and 2 are pruned.
  for (int value = 1; value <= limit + 3; ++value) {
    writeValue("ZARVDAT1.DAT", static_cast<std::int16_t>(value));
  }
  std::vector<FileVersion> versions = versionsOf("ZARVDAT1.DAT");
  ASSERT_EQ(versions.size(), static_cast<std::size_t>(limit));
  EXPECT_EQ(versions.front().name, "zarvdat1.dat");
  EXPECT_EQ(readFileBytes(versions.front()), std::to_string(limit + 2) + "\r\n");
  EXPECT_EQ(readFileBytes(versions.back()), "3\r\n");
  for (std::size_t i = 1; i < versions.size(); ++i) {
    EXPECT_GT(versions[i - 1].keptAt, versions[i].keptAt) << i;
  }
  EXPECT_EQ(versionsOf("ZARVDAT2.DAT").size(), 1u) << "another name lost its versions";

  pruneVersions("ZARVDAT1.DAT", 2, keeper.leftAlone);
  versions = versionsOf("ZARVDAT1.DAT");
  ASSERT_EQ(versions.size(), 2u);
  EXPECT_EQ(readFileBytes(versions[1]), std::to_string(limit + 1) + "\r\n");
  EXPECT_EQ(entriesIn(folder.path() / ".zozizavi-history"), 3u);
  EXPECT_EQ(listVersions().size(), 3u);
}

// What another user planted among the versions (in a folder an earlier version left open to
// the group) never counts: pruning removes only the user's own versions beyond the limit,
// and a new version is stamped after the user's own, never past what a stamp can name.
TEST_F(FileHistory, PruningAndStampsCountOnlyTheUsersOwnVersions) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant another user's versions";
  const int limit = versionLimit();
  writeValue("ZARVDAT1.DAT", 0);
  writeValue("ZARVDAT1.DAT", 1);
  const fs::path history = folder.path() / ".zozizavi-history";
  ASSERT_EQ(entriesIn(history), 1u);
  for (int n = 0; n <= limit + 10; ++n) {
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "ZARVDAT1.29990101-000000-%06d.DAT", n);
    folder.write((history / stamp).string(), "7\r\n");
    ASSERT_EQ(::chown((history / stamp).c_str(), 63001, 63001), 0);
  }
  // One of the user's own, at the last moment a stamp can name.
  folder.write((history / "ZARVDAT1.99991231-235959-999999.DAT").string(), "8\r\n");
  writeValue("ZARVDAT1.DAT", 2);
  std::size_t own = 0;
  std::size_t planted = 0;
  for (const auto& entry : fs::directory_iterator(history)) {
    struct stat info {};
    ASSERT_EQ(::lstat(entry.path().c_str(), &info), 0);
    (info.st_uid == 63001 ? planted : own) += 1;
  }
  EXPECT_EQ(planted, static_cast<std::size_t>(limit) + 11) << "another user's file was removed";
  EXPECT_EQ(own, 3u) << "the user's own versions were pruned for another's";
  // Every version of the user's has a stamp the listing reads.
  std::size_t listed = 0;
  for (const FileVersion& version : versionsOf("ZARVDAT1.DAT")) {
    if (version.file.find(".2999") == std::string::npos) ++listed;
  }
  EXPECT_EQ(listed, 3u);
}

// Where the versions go to the state folder, each folder on the way there is checked, not
// only the last: a link or another user's folder in the place of one, in a shared
// $XDG_STATE_HOME, takes no version.
TEST_F(FileHistory, EveryFolderOnTheWayToTheStateFolderIsTheUsersOwn) {
  fs::create_directory(".zozizavi-history-elsewhere");
  fs::create_directory_symlink(".zozizavi-history-elsewhere", ".zozizavi-history");
  const fs::path state = folder.path() / "state";
  fs::create_directories(state);
  fs::create_directory(folder.path() / "theirs");
  fs::create_directories(folder.path() / "theirs/history");
  fs::create_directory_symlink(folder.path() / "theirs", state / "zozizavi");
  folder.write("KEEP.ZRV", "7\r\n");
  writeValue("KEEP.ZRV", 8);
  EXPECT_EQ(folder.read("KEEP.ZRV"), "8\r\n");
  EXPECT_EQ(entriesIn(folder.path() / "theirs/history"), 0u) << "a version went through the link";
  EXPECT_EQ(entriesIn(".zozizavi-history-elsewhere"), 0u);
  bool named = false;
  for (const std::string& line : keeper.leftAlone) {
    named = named || line.find("its folder " + (state / "zozizavi").string() +
                               ": it is a symbolic link") != std::string::npos;
  }
  EXPECT_TRUE(named) << ::testing::PrintToString(keeper.leftAlone);
}

TEST_F(FileHistory, AFolderThatCannotTakeTheVersionSendsItToTheStateFolder) {
  folder.write(".zozizavi-history", "not a folder");
  folder.write("KEEP.ZRV", "7\r\n");
  writeValue("KEEP.ZRV", 8);
  const std::vector<FileVersion> versions = listVersions();
  ASSERT_EQ(versions.size(), 1u);
  EXPECT_EQ(versions[0].name, "KEEP.ZRV");
  EXPECT_EQ(fs::path(versions[0].path).parent_path(), stateVersions());
  EXPECT_EQ(readFileBytes(versions[0]), "7\r\n");
  EXPECT_EQ(stateVersions().filename().string().substr(0, 3), "%2F") << "keyed by the folder";
}

// The replace itself fails once renamesBeforeFailure other renames have passed.
int renamesBeforeFailure = -1;
int failingRename(const char* from, const char* to) {
  if (renamesBeforeFailure-- == 0) {
    errno = EIO;
    return -1;
  }
  return systemFileCalls().rename(from, to);
}
// The rename that names a version, counted with the others.
int failingRenameat(int folder, const char* from, const char* to, unsigned flags) {
  if (renamesBeforeFailure-- == 0) {
    errno = EIO;
    return -1;
  }
  return systemFileCalls().renameat(folder, from, to, flags);
}

TEST_F(FileHistory, AVersionKeptNowhereNeverStopsTheSaveButStopsARestore) {
  folder.write(".zozizavi-history", "not a folder");
  folder.write("state", "not a folder either");
  folder.write("KEEP.ZRV", "7\r\n");
  const std::size_t unkeptBefore = keeper.unkept.size();
  writeValue("KEEP.ZRV", 8);
  EXPECT_EQ(folder.read("KEEP.ZRV"), "8\r\n");
  ASSERT_EQ(keeper.unkept.size(), unkeptBefore + 1);
  EXPECT_EQ(keeper.unkept.back().rfind("KEEP.ZRV (", 0), 0u) << keeper.unkept.back();
  // A save that fails after all is no save without its version: the file keeps its bytes.
  {
    FileSystemCallsOverride seam;
    seam.calls().rename = failingRename;
    renamesBeforeFailure = 0;
    EXPECT_THROW(writeValue("KEEP.ZRV", 9), ErrorCode);
  }
  EXPECT_EQ(folder.read("KEEP.ZRV"), "8\r\n");
  EXPECT_EQ(keeper.unkept.size(), unkeptBefore + 1) << keeper.unkept.back();

  keeper.keeping = VersionKeeping::Required;
  EXPECT_THROW(writeValue("KEEP.ZRV", 9), VersionNotKept);
  EXPECT_EQ(folder.read("KEEP.ZRV"), "8\r\n");
  EXPECT_EQ(entriesIn(folder.path()), 3u) << "a temporary was left behind";
}

// A run killed while it wrote a version left its temporary: the start removes it from both
// places, and nothing of a process that runs or that is no temporary file.
TEST_F(FileHistory, StaleTemporariesOfVersionsAreRemovedAtStart) {
  folder.write(".zozizavi-history", "not a folder");
  folder.write("KEEP.ZRV", "7\r\n");
  writeValue("KEEP.ZRV", 8);  // makes the state folder
  fs::remove(".zozizavi-history");
  fs::create_directory(".zozizavi-history");
  const std::string half = ".KEEP.20261221-080828-736606.ZRV.";
  const std::string ended = std::to_string(endedProcess());
  const std::vector<std::string> stale = {half + ended + ".0.tmp", half + ended + ".3.tmp"};
  const std::vector<std::string> kept = {half + std::to_string(::getpid()) + ".0.tmp",
                                         half + "1.0.tmp", "notes." + ended + ".0.tmp"};
  for (const fs::path& place : {fs::path(".zozizavi-history"), stateVersions()}) {
    for (const std::string& name : stale) folder.write((place / name).string(), "half");
    for (const std::string& name : kept) folder.write((place / name).string(), "keep");
    fs::create_directory(place / (half + ended + ".1.tmp"));
  }
  removeStaleVersionTemporaries(keeper.leftAlone);
  EXPECT_EQ(entriesIn(".zozizavi-history"), kept.size() + 1);
  EXPECT_EQ(entriesIn(stateVersions()), kept.size() + 2) << "with the version itself";
  for (const std::string& name : stale) {
    EXPECT_FALSE(fs::exists(fs::path(".zozizavi-history") / name)) << name;
    EXPECT_FALSE(fs::exists(stateVersions() / name)) << name;
  }
  EXPECT_EQ(listVersions().size(), 1u);
}

// A file system that keeps no modes (FAT through FUSE) refuses fchmod: the version is kept
// beside the file all the same. A temporary that has the wanted mode already is not changed.
int fchmodRefusal = 0;
int fchmodCalls = 0;
int refusingFchmod(int, mode_t) {
  ++fchmodCalls;
  errno = fchmodRefusal;
  return -1;
}

TEST_F(FileHistory, AFileSystemWithoutModesTakesTheVersionBesideTheFile) {
  const struct {
    int refusal;
    mode_t fileMode;
    int calls;  // the writer's temporary and the version's, both made 0600
  } cases[] = {{ENOSYS, 0640, 2}, {ENOTSUP, 0640, 2}, {EPERM, 0640, 2}, {EIO, 0600, 0}};
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(strerrordesc_np(c.refusal));
    const std::string name = "CASE" + std::to_string(++number) + ".DAT";
    folder.write(name, "7\r\n");
    ASSERT_EQ(::chmod(name.c_str(), c.fileMode), 0);
    {
      FileSystemCallsOverride seam;
      seam.calls().fchmod = refusingFchmod;
      fchmodRefusal = c.refusal;
      fchmodCalls = 0;
      writeValue(name, 8);
    }
    EXPECT_EQ(fchmodCalls, c.calls);
    EXPECT_EQ(folder.read(name), "8\r\n");
    const std::vector<FileVersion> versions = versionsOf(name);
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_EQ(fs::path(versions[0].path).parent_path().filename(), ".zozizavi-history");
    EXPECT_EQ(readFileBytes(versions[0]), "7\r\n");
  }
}

// The disk fills up while the version is written in the workspace: nothing of it stays
// there, and it is kept whole in the state folder instead.
int writesToFail = 0;
ssize_t failingWrite(int fd, const void* data, std::size_t size) {
  if (writesToFail > 0) {
    --writesToFail;
    errno = ENOSPC;
    return -1;
  }
  return systemFileCalls().write(fd, data, size);
}

TEST_F(FileHistory, AVersionIsWrittenWholeOrNotAtAll) {
  folder.write("ZARVDAT1.DAT", "5\r\n");
  {
    FileSystemCallsOverride seam;
    seam.calls().write = failingWrite;
    writesToFail = 1;
    writeValue("ZARVDAT1.DAT", 6);
  }
  EXPECT_EQ(folder.read("ZARVDAT1.DAT"), "6\r\n");
  EXPECT_EQ(entriesIn(folder.path() / ".zozizavi-history"), 0u);
  const std::vector<FileVersion> versions = versionsOf("ZARVDAT1.DAT");
  ASSERT_EQ(versions.size(), 1u);
  EXPECT_EQ(readFileBytes(versions[0]), "5\r\n");
  EXPECT_EQ(fs::path(versions[0].path).parent_path(), stateVersions());
}

// The version is written, then the replace itself fails; the quit tried again must not keep
// the same old bytes twice.
TEST_F(FileHistory, AReplaceThatFailsAndIsTriedAgainKeepsTheOldBytesOnce) {
  folder.write("ZARVDAT1.DAT", "5\r\n");
  {
    FileSystemCallsOverride seam;
    seam.calls().rename = failingRename;
    seam.calls().renameat = failingRenameat;
    renamesBeforeFailure = 1;  // the version's rename passes, the file's fails
    EXPECT_THROW(writeValue("ZARVDAT1.DAT", 6), ErrorCode);
  }
  EXPECT_EQ(folder.read("ZARVDAT1.DAT"), "5\r\n");
  writeValue("ZARVDAT1.DAT", 6);
  EXPECT_EQ(folder.read("ZARVDAT1.DAT"), "6\r\n");
  EXPECT_EQ(versionsOf("ZARVDAT1.DAT").size(), 1u);
}

// A restore onto a file larger than any version can be is refused in words, not as a full
// disk; the editor saves such a file and names it among the versions not kept.
TEST_F(FileHistory, ACurrentFileTooLargeToKeepIsNamedAsSuch) {
  const std::string big(LargestTestVersion + 1, '1');
  folder.write("BIG.ZRV", big);
  keeper.keeping = VersionKeeping::Required;
  try {
    writeValue("BIG.ZRV", 1);
    ADD_FAILURE() << "the restore went on";
  } catch (const VersionNotKept& failure) {
    EXPECT_EQ(std::string(failure.what()),
              "BIG.ZRV: what it holds now cannot be kept as an earlier version (it is too large "
              "to keep (1048577 bytes, more than any file the program reads))");
  }
  EXPECT_EQ(folder.read("BIG.ZRV"), big);
  keeper.keeping = VersionKeeping::BestEffort;
  writeValue("BIG.ZRV", 1);
  EXPECT_EQ(folder.read("BIG.ZRV"), "1\r\n");
  ASSERT_EQ(keeper.unkept.size(), 1u);
  EXPECT_EQ(keeper.unkept[0],
            "BIG.ZRV (it is too large to keep (1048577 bytes, more than any file the program "
            "reads))");
}

// What stands in the place of the history folder decides where the versions go: only a
// folder of the user's that nobody else may write takes them (one the group may write is
// made so that nobody else may write it first); a link is named and left alone, and gets
// nothing.
TEST_F(FileHistory, OnlyAPrivateFolderOfTheUsersTakesTheVersionsBesideTheFile) {
  struct Case {
    const char* what;
    void (*make)();
    bool beside;
    const char* said;  // what the keeper names as left alone, or nothing
  };
  const Case cases[] = {
      {"missing: made private", [] {}, true, nullptr},
      {"the user's, the group may write it",
       [] {
         fs::create_directory(".zozizavi-history");
         fs::permissions(".zozizavi-history", fs::perms::owner_all | fs::perms::group_all);
       },
       true, nullptr},
      {"a link to another folder",
       [] {
         fs::create_directory("elsewhere");
         fs::create_directory_symlink("elsewhere", ".zozizavi-history");
       },
       false, "ignored .zozizavi-history: it is a symbolic link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    keeper = VersionKeeper{VersionKeeping::BestEffort, LargestTestVersion, {}, {}};
    c.make();
    folder.write("KEEP.ZRV", "7\r\n");
    writeValue("KEEP.ZRV", 8);
    const std::vector<FileVersion> versions = versionsOf("KEEP.ZRV");
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_EQ(readFileBytes(versions[0]), "7\r\n");
    EXPECT_EQ(fs::path(versions[0].path).parent_path() == ".zozizavi-history", c.beside)
        << versions[0].path;
    if (c.beside) {
      EXPECT_EQ(fs::status(".zozizavi-history").permissions() &
                    (fs::perms::group_write | fs::perms::others_write),
                fs::perms::none);
      EXPECT_TRUE(keeper.leftAlone.empty()) << keeper.leftAlone.front();
    } else {
      EXPECT_EQ(keeper.leftAlone, std::vector<std::string>{c.said});
      EXPECT_EQ(entriesIn("elsewhere"), 0u);
    }
    fs::remove_all(".zozizavi-history");
    fs::remove_all("elsewhere");
    fs::remove_all(folder.path() / "state");
  }
}

}  // namespace
