// Whole files read and written in one go, and the commands that make and mount a FAT image:
// what the scenarios on a FAT image need beside the programs.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// The program's path: on PATH, else in the sbin folders, which a user's PATH often lacks
// (mkfs.fat is in /usr/sbin); empty when it is nowhere.
inline std::string programPath(const std::string& program) {
  const std::string path = std::getenv("PATH") == nullptr ? "" : std::getenv("PATH");
  for (std::size_t start = 0; start <= path.size();) {
    const std::size_t end = std::min(path.find(':', start), path.size());
    const std::string folder = path.substr(start, end - start);
    if (!folder.empty()) {
      const std::filesystem::path candidate = std::filesystem::path(folder) / program;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    start = end + 1;
  }
  for (const char* folder : {"/usr/local/sbin", "/usr/sbin", "/sbin"}) {
    const std::filesystem::path candidate = std::filesystem::path(folder) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

// The shell commands that make an 8 MB FAT image and mount it through FUSE, or nothing
// with why set (which program is missing) when they cannot run here.
inline std::string fatImageCommands(const std::filesystem::path& image,
                                    const std::filesystem::path& mount, std::string& why) {
  const std::string mkfs = programPath("mkfs.fat");
  const std::string fusefat = programPath("fusefat");
  if (mkfs.empty() || fusefat.empty()) {
    why = std::string("needs ") + (mkfs.empty() ? "mkfs.fat (dosfstools)" : "") +
          (mkfs.empty() && fusefat.empty() ? " and " : "") + (fusefat.empty() ? "fusefat" : "") +
          ", found neither on PATH nor in /usr/local/sbin, /usr/sbin, /sbin";
    return {};
  }
  return "truncate -s 8M '" + image.string() + "' && '" + mkfs + "' '" + image.string() +
         "' >/dev/null && '" + fusefat + "' -o rw+,allow_other '" + image.string() + "' '" +
         mount.string() + "' >/dev/null 2>&1";
}

inline std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A new file each time: fusefat does not shrink a file opened to be truncated, and the
// image keeps no state of the file before.
inline void writeAll(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::remove(path);
  std::ofstream(path, std::ios::binary) << bytes;
}
