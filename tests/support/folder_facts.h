// What the file tests read back of a folder and its files: the names in it, a file's
// status, its permission bits and its inode.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

// Every name in the folder, hidden ones included, in order.
inline std::vector<std::string> folderNames(const std::filesystem::path& folder = ".") {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename());
  }
  std::sort(names.begin(), names.end());
  return names;
}

inline struct stat statOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info;
}

inline mode_t permissionsOf(const std::string& path) { return statOf(path).st_mode & 07777; }

inline ino_t inodeOf(const std::string& path) { return statOf(path).st_ino; }
