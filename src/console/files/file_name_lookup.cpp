// Case-insensitive lookup of names in the current folder, through the file-call seam.
#include "console/files/file_name_lookup.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>

#include "console/files/file_steps.h"
#include "console/files/file_system_calls.h"
#include "console/text/ascii_case.h"

namespace {

// Looks at the entry itself, so a link whose target is gone still counts as existing. Every
// failure of lstat gives false, not only a missing entry.
bool entryExists(const std::string& path) {
  struct stat info;
  return fileSystemCalls().lstat(path.c_str(), &info) == 0;
}

// Of several names that match, the first in byte order, so the choice never depends on the
// order of the folder's entries; the name itself when none does.
std::string firstMatchIgnoringCase(const std::string& name, const std::vector<std::string>& names) {
  const std::string* match = nullptr;
  for (const std::string& candidate : names) {
    // Asked for "robot.zrv" with "Robot.zrv" and "ROBOT.ZRV" listed, this settles on "ROBOT.ZRV",
    // since 'O' sorts before 'o' in bytes.
    if (equalIgnoringCase(candidate, name) && (match == nullptr || candidate < *match)) {
      match = &candidate;
    }
  }
  return match == nullptr ? name : *match;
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
      // Copied before closedir, which may change errno.
      const int failure = errno;
      calls.closedir(folder);
      if (failure != 0) raiseFromErrno(failure, access, ".");
      return names;
    }
    names.emplace_back(entry->d_name);
  }
}

std::string resolveFileName(const std::string& name, FileAccess access) {
  // An exact name wins without the folder being read. A name with a slash is handed back as given,
  // because the listing covers the current folder only.
  if (name.empty() || entryExists(name) || name.find('/') != std::string::npos) return name;
  return firstMatchIgnoringCase(name, currentFolderNames(access));
}

bool nameIsTaken(const std::string& name, FileAccess access) {
  const std::string found = resolveFileName(name, access);
  struct stat info;
  // Asks again because resolveFileName also returns the name when nothing matched; here ENOENT is
  // told apart from other failures.
  if (fileSystemCalls().lstat(found.c_str(), &info) == 0) return true;
  if (errno == ENOENT) return false;
  raiseFromErrno(errno, access, found);
}

FolderNameIndex indexCurrentFolder(FileAccess access) { return {currentFolderNames(access)}; }

// The exact name is still checked on disk at each call; only the match in another letter case
// relies on the index, which misses files made after it was read.
std::string resolveFileName(const std::string& name, const FolderNameIndex& index) {
  if (name.empty() || entryExists(name) || name.find('/') != std::string::npos) return name;
  return firstMatchIgnoringCase(name, index.names);
}
