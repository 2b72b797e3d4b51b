// What the file tests read back of the current folder and its files: the names in it, a
// file's permission bits and its inode.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

// Every name in the current folder, hidden ones included, in order.
inline std::vector<std::string> folderNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    names.push_back(entry.path().filename());
  }
  std::sort(names.begin(), names.end());
  return names;
}

inline mode_t permissionsOf(const char* name) {
  struct stat info;
  EXPECT_EQ(::stat(name, &info), 0);
  return info.st_mode & 07777;
}

inline ino_t inodeOf(const char* name) {
  struct stat info;
  EXPECT_EQ(::stat(name, &info), 0);
  return info.st_ino;
}
