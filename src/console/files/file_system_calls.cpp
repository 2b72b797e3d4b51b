// The real operating-system calls behind the data files' seam.
#include "console/files/file_system_calls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// Each slot by its name: a call given to the wrong slot of the same type (stat for lstat)
// reads wrong at once, and the slots stay in the order of the table.
constexpr FileSystemCalls realCalls{
    .open = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
    .openat = [](int dirfd, const char* path, int flags, mode_t mode) {
      // The mode matters only when flags can create a file; otherwise the system ignores it.
      return ::openat(dirfd, path, flags, mode);
    },
    .read = [](int fd, void* buffer, std::size_t size) { return ::read(fd, buffer, size); },
    .write = [](int fd, const void* buffer, std::size_t size) { return ::write(fd, buffer, size); },
    .pread = [](int fd, void* buffer, std::size_t size, off_t offset) {
      return ::pread(fd, buffer, size, offset);
    },
    .pwrite = [](int fd, const void* buffer, std::size_t size, off_t offset) {
      return ::pwrite(fd, buffer, size, offset);
    },
    .fsync = [](int fd) { return ::fsync(fd); },
    .fchmod = [](int fd, mode_t mode) { return ::fchmod(fd, mode); },
    .fchown = [](int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); },
    .fstat = [](int fd, struct stat* info) { return ::fstat(fd, info); },
    .fallocate = [](int fd, off_t offset, off_t length) {
      // Blocks reserved past the end leave st_size as it was, so a size read by fstat still tells
      // where the content ends.
      return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, offset, length);
    },
    .ftruncate = [](int fd, off_t length) { return ::ftruncate(fd, length); },
    .close = [](int fd) { return ::close(fd); },
    .stat = [](const char* path, struct stat* info) { return ::stat(path, info); },
    .lstat = [](const char* path, struct stat* info) { return ::lstat(path, info); },
    .readlink = [](const char* path, char* buffer, std::size_t size) {
      // The system adds no terminating null, so the count is the only sign of where the target
      // ends; a count equal to size may mean a target cut short.
      return ::readlink(path, buffer, size);
    },
    .mayWrite = [](const char* path) { return ::faccessat(AT_FDCWD, path, W_OK, AT_EACCESS); },
    .rename = [](const char* from, const char* to) { return std::rename(from, to); },
    .unlink = [](const char* path) { return ::unlink(path); },
    .opendir = [](const char* path) { return ::opendir(path); },
    .readdir = [](DIR* folder) {
      // At the end of a folder readdir returns null and leaves errno alone, so an older value left
      // there would make readFolderEntries raise an error after a complete listing.
      errno = 0;
      return ::readdir(folder);
    },
    .closedir = [](DIR* folder) { return ::closedir(folder); },
    .renameNoReplace = [](const char* from, const char* to) {
      // The kernel checks for the name and renames in one step, so a file created under that name
      // in between cannot be overwritten.
      return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
    },
    .mkdir = [](const char* path, mode_t mode) { return ::mkdir(path, mode); },
    .link = [](const char* from, const char* to) { return ::link(from, to); },
    .flock = [](int fd, int operation) { return ::flock(fd, operation); },
    .statvfs = [](const char* path, struct statvfs* info) { return ::statvfs(path, info); },
    .fstatat = [](int folder, const char* name, struct stat* info, int flags) {
      // A link as the last part of the name is followed unless flags holds AT_SYMLINK_NOFOLLOW.
      return ::fstatat(folder, name, info, flags);
    },
    .unlinkat = [](int folder, const char* name, int flags) {
      // Removing a folder needs AT_REMOVEDIR in flags; with 0 only names of other kinds go.
      return ::unlinkat(folder, name, flags);
    },
    .renameat = [](int folder, const char* from, const char* to, unsigned flags) {
      // With flags 0 an existing file named to is replaced, as by a plain rename.
      return ::renameat2(folder, from, folder, to, flags);
    },
    .fdopendir = [](int folder) { return ::fdopendir(folder); },
    .fgetxattr = [](int fd, const char* name, void* value, std::size_t size) {
      // A size of 0 asks only for the length of the value; a buffer too small for it fails with
      // ERANGE.
      return ::fgetxattr(fd, name, value, size);
    },
};

}  // namespace

const FileSystemCalls& systemFileCalls() { return realCalls; }

FileSystemCalls& fileSystemCalls() {
  // A changeable copy of the table, so entries overwritten here leave systemFileCalls as it was,
  // and a test can restore from that.
  static FileSystemCalls calls = realCalls;
  return calls;
}

int openRetrying(const char* path, int flags, mode_t mode) {
  int fd;
  do {
    // The slot is looked up again on each try. errno counts only when the result is negative,
    // since a successful call need not clear it.
    fd = fileSystemCalls().open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int openAtRetrying(int dirfd, const char* path, int flags, mode_t mode) {
  int fd;
  do {
    fd = fileSystemCalls().openat(dirfd, path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int writeAllRetrying(int fd, std::string_view content) {
  std::size_t written = 0;
  while (written < content.size()) {
    const ssize_t count =
        fileSystemCalls().write(fd, content.data() + written, content.size() - written);
    // Nothing was taken, so written stays as it is and the same bytes are offered again.
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return errno;
    if (count == 0) return ENOSPC;
    written += static_cast<std::size_t>(count);
  }
  return 0;
}

int setModeOf(int fd, mode_t mode) {
  struct stat info;
  // The mask drops the file type bits: a plain file's 0100644 becomes 0644 and can equal mode.
  // When fstat fails, the change is still tried, and fchmod's result decides.
  if (fileSystemCalls().fstat(fd, &info) == 0 && (info.st_mode & 07777) == mode) return 0;
  if (fileSystemCalls().fchmod(fd, mode) == 0) return 0;
  if (errno == ENOSYS || errno == ENOTSUP || errno == EPERM) return 0;
  return errno;
}
