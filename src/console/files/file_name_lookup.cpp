// Case-insensitive lookup of names in the current folder, through the file-call seam.
#include "console/files/file_name_lookup.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>

#include "console/files/file_steps.h"
#include "console/files/file_system_calls.h"

namespace {

bool entryExists(const std::string& path) {
  struct stat info;
  return fileSystemCalls().lstat(path.c_str(), &info) == 0;
}

}  // namespace

std::vector<std::string> currentFolderNames(FileAccess access) {
  const FileSystemCalls& calls = fileSystemCalls();
  DIR* folder = calls.opendir(".");
  if (folder == nullptr) raiseFromErrno(errno, access, ".");
  std::vector<std::string> names;
  for (;;) {
    const dirent* entry = calls.readdir(folder);
    if (entry == nullptr) {
      const int failure = errno;
      calls.closedir(folder);
      if (failure != 0) raiseFromErrno(failure, access, ".");
      return names;
    }
    names.emplace_back(entry->d_name);
  }
}

std::string resolveFileName(const std::string& name, FileAccess access) {
  if (name.empty() || entryExists(name) || name.find('/') != std::string::npos) return name;
  // Of several names that match, the first in byte order, so the choice never depends on
  // the order of the folder's entries.
  std::string match;
  for (const std::string& candidate : currentFolderNames(access)) {
    if (equalIgnoringCase(candidate, name) && (match.empty() || candidate < match)) {
      match = candidate;
    }
  }
  return match.empty() ? name : match;
}

FolderNameIndex indexCurrentFolder(FileAccess access) {
  FolderNameIndex index;
  index.names = currentFolderNames(access);
  for (const std::string& name : index.names) {
    index.exact.insert(name);
    const std::string capitals = inAsciiCapitals(name);
    const auto [found, added] = index.byCapitals.emplace(capitals, name);
    if (!added && name < found->second) found->second = name;
  }
  return index;
}

std::string resolveFileName(const std::string& name, const FolderNameIndex& index) {
  if (name.empty() || index.exact.contains(name) || name.find('/') != std::string::npos) {
    return name;
  }
  const auto found = index.byCapitals.find(inAsciiCapitals(name));
  return found == index.byCapitals.end() ? name : found->second;
}
