/*
 * Splits paths, follows symbolic links by hand and works out the user's state folder. Links are
 * walked one at a time so that the owner of each is noted; linksMayLeadTo then judges those owners
 * against the file at the end. followLinks does this for a path, openFollowingTrustedLinks for a
 * file it has opened. Failures come back partly as -1 with errno set and partly as a raised
 * ErrorCode, and openToLookInto folds both into an OpenFile holding -1.
 */
#include "console/files/file_paths.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "console/files/file_steps.h"
#include "console/files/file_system_calls.h"
#include "console/files/open_file.h"
#include "console/files/own_files.h"
#include "console/files/working_folder.h"
#include "console/text/error_code.h"

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // "/a.dat" lies in the root, where cutting at the slash would leave an empty string.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

FollowedLinks followLinksNoted(std::string path) {
  constexpr int linkLimit = 40;
  FollowedLinks followed;
  for (int depth = 0; depth < linkLimit; ++depth) {
    struct stat info;
    if (fileSystemCalls().lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
    std::string link(static_cast<std::size_t>(info.st_size) + 1, '\0');
    const ssize_t length = fileSystemCalls().readlink(path.c_str(), link.data(), link.size());
    if (length < 0) break;
    // readlink adds no terminating zero and returns the length, so the spare byte is cut off here.
    link.resize(static_cast<std::size_t>(length));
    if (link.empty()) break;
    followed.linkOwners.push_back(info.st_uid);
    // A relative link counts from the folder it lies in: "data/a" leading to "b.dat" gives
    // "data/b.dat". Without a slash in the path that is the current folder, and the text stands as
    // it is.
    if (link.front() != '/' && path.find('/') != std::string::npos) {
      link = folderOf(path) + "/" + link;
    }
    path = link;
    // A chain of 39 links is still followed; the 40th raises, which also ends a loop of links.
    if (depth + 1 == linkLimit) raiseFromErrno(ELOOP, FileAccess::Write, path);
  }
  followed.target = std::move(path);
  return followed;
}

// One refused owner refuses the whole chain; an empty list passes. A null target means that no
// status of the target could be had.
bool linksMayLeadTo(const std::vector<uid_t>& linkOwners, const struct stat* target) {
  for (const uid_t owner : linkOwners) {
    if (!mayFollowLink(owner, target)) return false;
  }
  return true;
}

std::string followLinks(std::string path) {
  FollowedLinks followed = followLinksNoted(path);
  if (followed.linkOwners.empty()) return followed.target;
  struct stat info;
  const bool found = fileSystemCalls().lstat(followed.target.c_str(), &info) == 0;
  if (!linksMayLeadTo(followed.linkOwners, found ? &info : nullptr)) {
    throw ErrorCode(error::PathFileAccessError, path, ForeignLinkMeaning);
  }
  return followed.target;
}

int openFollowingTrustedLinks(const std::string& name, int flags, struct stat& info) {
  // O_NOFOLLOW makes the open fail with ELOOP on a link, which sends it through the walk below,
  // where the owners are noted.
  int fd = openRetrying(name.c_str(), flags | O_NOFOLLOW, 0);
  std::vector<uid_t> linkOwners;
  if (fd < 0 && errno == ELOOP) {
    FollowedLinks followed = followLinksNoted(name);
    linkOwners = std::move(followed.linkOwners);
    // Still O_NOFOLLOW: a link put at the target after the walk makes the open fail instead of
    // being followed unnoted.
    fd = openRetrying(followed.target.c_str(), flags | O_NOFOLLOW, 0);
    // A link to nowhere is named as such; another user's is never followed even there.
    if (fd < 0 && errno == ENOENT) {
      if (!linksMayLeadTo(linkOwners, nullptr)) {
        throw ErrorCode(error::PathFileAccessError, name, ForeignLinkMeaning);
      }
      throw ErrorCode(error::FileNotFound, name, DanglingLinkMeaning);
    }
  }
  OpenFile file(fd);
  if (file.get() < 0) return -1;
  if (fileSystemCalls().fstat(file.get(), &info) != 0) {
    // Kept across the close, since the caller reads errno after -1.
    const int failure = errno;
    static_cast<void>(file.close());  // nothing was written
    errno = failure;
    return -1;
  }
  // Judged by the status of the opened descriptor, so a file swapped in under the name meanwhile
  // cannot change the answer.
  if (!linksMayLeadTo(linkOwners, &info)) {
    throw ErrorCode(error::PathFileAccessError, name, ForeignLinkMeaning);
  }
  return file.release();
}

OpenFile openToLookInto(const std::string& name, struct stat& info) {
  try {
    return OpenFile(openFollowingTrustedLinks(name, ReadWithoutBlocking, info));
  } catch (const ErrorCode&) {
    return OpenFile(-1);
  }
}

// In /home/u, "././a.dat" becomes "/home/u/a.dat". Parts such as ".." stay, and links are not
// resolved.
std::string absolutePathOf(const std::string& path) {
  if (path.starts_with('/')) return path;
  std::string relative = path;
  while (relative.starts_with("./")) relative.erase(0, 2);
  return currentFolderAbsolute() + "/" + relative;
}

std::string userStateHome() {
  const char* state = std::getenv("XDG_STATE_HOME");
  // A relative value is passed over as if unset, so the result is absolute or empty.
  if (state != nullptr && state[0] == '/') return state;
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state";
  return {};
}

std::string programStateFolder() {
  const std::string home = userStateHome();
  // An empty home stays empty; adding the name would give "/zozizavi" in the root.
  return home.empty() ? home : home + "/zozizavi";
}
