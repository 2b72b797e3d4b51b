/*
 * Cuts paths apart as text and turns a name into the path it stands for. Both folderOf and
 * baseNameOf split at the last slash. To place a relative link target, followLinks relies on
 * folderOf, and it asks the file-call seam about each link in turn.
 */
#include "console/files/file_paths.h"

#include <sys/stat.h>

#include <cerrno>

#include "console/files/file_steps.h"
#include "console/files/file_system_calls.h"
#include "console/files/working_folder.h"
#include "console/text/error_code.h"

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string followLinks(std::string path) {
  constexpr int linkLimit = 40;
  for (int depth = 0; depth < linkLimit; ++depth) {
    struct stat info;
    if (fileSystemCalls().lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::string link(static_cast<std::size_t>(info.st_size) + 1, '\0');
    const ssize_t length = fileSystemCalls().readlink(path.c_str(), link.data(), link.size());
    if (length < 0) return path;
    link.resize(static_cast<std::size_t>(length));
    if (link.empty()) return path;
    if (link.front() != '/' && path.find('/') != std::string::npos) {
      // A relative target counts from the link's own folder: data/a.zrv pointing to b.zrv becomes
      // data/b.zrv.
      link = folderOf(path) + "/" + link;
    }
    path = link;
  }
  // Forty links in a row without an end count as a loop.
  raiseFromErrno(ELOOP, FileAccess::Write, path);
}

std::string absolutePathOf(const std::string& path) {
  if (path.starts_with('/')) return path;
  std::string relative = path;
  while (relative.starts_with("./")) relative.erase(0, 2);
  return currentFolderAbsolute() + "/" + relative;
}
