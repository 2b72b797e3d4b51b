// The operating-system calls the program makes on files and folders (the data files, the
// folder lock, the listings, the tools), gathered in one table so that a test can replace
// any of them (a disk that fills up after some bytes, a rename that fails, a folder that
// cannot be read, a lock refused) and see what the program does about it. The program itself always uses
// the real calls.
//
// The calls on files and folders that stay outside the table, each for its reason:
//   chdir (enterFolder): the folder is entered once, before any file is read or written.
//   getcwd (currentFolderAbsolute, currentFolderPath): the process's own record of the
//     folder's path, not a file of it.
//   umask (the writer's newFileMode): process state, read and put back at once.
//   fcntl F_DUPFD_CLOEXEC and poll (the reader of standard input): a copy of the program's
//     standard input, and the wait for a pipe that another program left without blocking.
//   /proc/locks, /proc/PID/comm (working_folder.cpp): the system's own tables, read
//     through std::ifstream, never the user's files.
//   access X_OK, realpath (command_line.cpp): where the programs themselves are installed.
//   fchdir (zozizavi-check): back to the folder it started in after checking another.
//   std::ofstream (make_code_reference): a tool of the build, which writes the code
//     reference into the build folder.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>

#include <cstddef>
#include <string_view>

struct FileSystemCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  // A name of the open folder dirfd (openat(2)): what the programs find in a folder by
  // themselves is opened this way, with O_NOFOLLOW, and checked once open.
  int (*openat)(int dirfd, const char* path, int flags, mode_t mode);
  ssize_t (*read)(int fd, void* buffer, std::size_t size);
  ssize_t (*write)(int fd, const void* buffer, std::size_t size);
  ssize_t (*pread)(int fd, void* buffer, std::size_t size, off_t offset);
  ssize_t (*pwrite)(int fd, const void* buffer, std::size_t size, off_t offset);
  int (*fsync)(int fd);
  int (*fchmod)(int fd, mode_t mode);
  int (*fchown)(int fd, uid_t owner, gid_t group);
  int (*fstat)(int fd, struct stat* info);
  // Reserves room for length bytes from offset without changing the file's size.
  int (*fallocate)(int fd, off_t offset, off_t length);
  int (*ftruncate)(int fd, off_t length);
  int (*close)(int fd);
  int (*stat)(const char* path, struct stat* info);
  int (*lstat)(const char* path, struct stat* info);
  ssize_t (*readlink)(const char* path, char* buffer, std::size_t size);
  // Whether the program may write the file, by its effective user.
  int (*mayWrite)(const char* path);
  int (*rename)(const char* from, const char* to);
  int (*unlink)(const char* path);
  DIR* (*opendir)(const char* path);
  // Sets errno to 0 before the call, so that a null result tells the end from a failure.
  dirent* (*readdir)(DIR* folder);
  int (*closedir)(DIR* folder);
  // Gives from the name to, failing with EEXIST when to exists (renameat2 with
  // RENAME_NOREPLACE); EINVAL or ENOSYS where the file system cannot.
  int (*renameNoReplace)(const char* from, const char* to);
  int (*mkdir)(const char* path, mode_t mode);
  // A second name for a file; EPERM, ENOTSUP or ENOSYS where the file system has none.
  int (*link)(const char* from, const char* to);
  // An advisory lock on an open file (flock(2)); EWOULDBLOCK when another holds it.
  int (*flock)(int fd, int operation);
  // The free room of the file system that holds path.
  int (*statvfs)(const char* path, struct statvfs* info);
  // More calls relative to an open folder (see openat), for what the programs find in a
  // folder by themselves and must not be led elsewhere by a link put in its place.
  int (*fstatat)(int folder, const char* name, struct stat* info, int flags);
  int (*unlinkat)(int folder, const char* name, int flags);
  // renameat2 within one folder; flags RENAME_NOREPLACE or 0.
  int (*renameat)(int folder, const char* from, const char* to, unsigned flags);
  // A listing of the open folder; it takes over the descriptor.
  DIR* (*fdopendir)(int folder);
  // An extended attribute of the open file (fgetxattr(2)): the access list beyond the mode
  // bits, "system.posix_acl_access", is one. ENODATA where the file has none.
  ssize_t (*fgetxattr)(int fd, const char* name, void* value, std::size_t size);
};

// The calls of the operating system itself.
const FileSystemCalls& systemFileCalls();

// The calls in use; a test may overwrite entries and must put the old table back.
FileSystemCalls& fileSystemCalls();

// The seam's open, tried again while a signal cuts it short.
[[nodiscard]] int openRetrying(const char* path, int flags, mode_t mode);
// The seam's openat, tried again while a signal cuts it short.
[[nodiscard]] int openAtRetrying(int dirfd, const char* path, int flags, mode_t mode);

// Writes all of content through the seam's write, again after a signal cuts it short;
// the errno of the failure (ENOSPC for a write that takes nothing), or 0.
[[nodiscard]] int writeAllRetrying(int fd, std::string_view content);

// Gives the open file the permissions mode through the seam; the errno of the failure, or 0.
// A file that has them already is left alone, and a file system that keeps no modes (FAT
// through FUSE) refuses the call with ENOSYS, ENOTSUP or EPERM: no failure either.
[[nodiscard]] int setModeOf(int fd, mode_t mode);
