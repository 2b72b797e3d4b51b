// The listing of zozizavi-history opens each version once and each file as it is now once,
// however many versions there are (it once opened four files for every version), and a
// version that is not a plain file of the user's is left out and named.
#include "workspace/version_listing.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "console/files/file_system_calls.h"
#include "program_bytes.h"
#include "support/file_system_calls_override.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

int opens = 0;
int countedOpen(const char* path, int flags, mode_t mode) {
  ++opens;
  return systemFileCalls().open(path, flags, mode);
}
int countedOpenat(int folder, const char* name, int flags, mode_t mode) {
  ++opens;
  return systemFileCalls().openat(folder, name, flags, mode);
}

// The seam's opens counted while the object lives.
struct CountedOpens {
  CountedOpens() {
    opens = 0;
    seam.calls().open = countedOpen;
    seam.calls().openat = countedOpenat;
  }
  FileSystemCallsOverride seam;
};

// The version file of name (ZARVDAT1 with .DAT) kept at second s of a fixed minute.
std::string versionName(const std::string& stem, int second, int micro) {
  char text[96];
  std::snprintf(text, sizeof text, "%s.20261221-0800%02d-%06d.DAT", stem.c_str(), second, micro);
  return text;
}

class VersionListing : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("XDG_STATE_HOME", (folder.path() / "state").c_str(), 1);
    fs::create_directory(".zozizavi-history");
    fs::permissions(".zozizavi-history", fs::perms::owner_all);
  }
  TempFolder folder;
};

TEST_F(VersionListing, OpensEachVersionOnceAndEachCurrentFileOnce) {
  constexpr int Names = 7;
  constexpr int VersionsEach = 50;
  for (int n = 1; n <= Names; ++n) {
    const std::string stem = "ZARVDAT" + std::to_string(n);
    folder.write(stem + ".DAT", robotFile("1"));
    for (int v = 0; v < VersionsEach; ++v) {
      folder.write(".zozizavi-history/" + versionName(stem, v % 60, v), robotFile(v == 0 ? "1" : "2"));
    }
  }
  std::vector<std::string> leftAlone;
  std::vector<ListedFile> listed;
  {
    const CountedOpens counted;
    listed = describeVersions(versionsToShow({}, leftAlone));
  }
  EXPECT_TRUE(leftAlone.empty()) << leftAlone.front();
  ASSERT_EQ(listed.size(), static_cast<std::size_t>(Names));
  for (const ListedFile& file : listed) {
    ASSERT_EQ(file.versions.size(), static_cast<std::size_t>(VersionsEach)) << file.name;
    EXPECT_EQ(file.versions.front().difference,
              "144 cells differ, chassis type 2 (now 1), weapon type 2 (now 1), heat sinks 2 "
              "(now 1), explosives 2 (now 1), armor 2 (now 1)")
        << file.name;
    EXPECT_EQ(file.versions.back().difference, "the same bytes as the file") << file.name;
  }
  // The two places of the versions, a listing of each, then one open a version and one a file.
  constexpr int Versions = Names * VersionsEach;
  EXPECT_LE(opens, Versions + Names + 4) << opens << " opens for " << Versions << " versions of " << Names << " files";
}

// What another user could put among the versions is not read: a link to a secret of the
// user's, a pipe, a folder. The listing goes on with the rest.
TEST_F(VersionListing, AVersionThatIsNoPlainFileOfTheUsersIsLeftOutAndNamed) {
  folder.write("ZARVDAT1.DAT", robotFile("1"));
  folder.write("SECRET.TXT", "the user's own secret\n");
  folder.write(".zozizavi-history/" + versionName("ZARVDAT1", 1, 0), robotFile("2"));
  fs::create_symlink("../SECRET.TXT", ".zozizavi-history/" + versionName("ZARVDAT1", 2, 0));
  ASSERT_EQ(::mkfifo((".zozizavi-history/" + versionName("ZARVDAT1", 3, 0)).c_str(), 0600), 0);
  std::vector<std::string> leftAlone;
  const std::vector<ShownVersion> shown = versionsToShow("zarvdat1.dat", leftAlone);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].bytes.bytes, robotFile("2"));
  const std::vector<std::string> expected = {
      "ignored .zozizavi-history/" + versionName("ZARVDAT1", 3, 0) + ": it is no plain file",
      "ignored .zozizavi-history/" + versionName("ZARVDAT1", 2, 0) + ": it is a symbolic link"};
  EXPECT_EQ(leftAlone, expected);
}

}  // namespace
