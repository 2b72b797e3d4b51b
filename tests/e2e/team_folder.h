// Scenarios of two users of one group in a folder they share, acted as root through
// setpriv: skipped where that cannot be done.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>

#include "harness.h"

namespace e2e {

// Team is the group both users belong to.
template <gid_t Team>
class TeamFolderTest : public E2eTest {
 public:
  // Gives the file or folder (a link itself, not what it points to) its owner in the
  // team's group, and its mode.
  static void give(const std::filesystem::path& path, uid_t owner, mode_t mode) {
    EXPECT_EQ(::lchown(path.c_str(), owner, Team), 0) << path;
    if (!std::filesystem::is_symlink(path)) {
      EXPECT_EQ(::chmod(path.c_str(), mode), 0) << path;
    }
  }

 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "acting as two users needs root";
    if (::access(Setpriv, X_OK) != 0) GTEST_SKIP() << "no setpriv";
    // The harness's folder above the workspace lets the two users through.
    std::filesystem::permissions(folder().parent_path(), std::filesystem::perms::owner_all |
                                                             std::filesystem::perms::others_exec);
  }
};

}  // namespace e2e
