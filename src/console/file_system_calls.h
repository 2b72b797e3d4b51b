// The operating-system calls the data files make, gathered in one table so that a test can
// replace any of them (a disk that fills up after some bytes, a rename that fails) and see
// what the files do about it. The program itself always uses the real calls.
#pragma once

#include <sys/types.h>

#include <cstddef>

struct FileSystemCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*read)(int fd, void* buffer, std::size_t size);
  ssize_t (*write)(int fd, const void* buffer, std::size_t size);
  int (*fsync)(int fd);
  int (*fchmod)(int fd, mode_t mode);
  int (*close)(int fd);
  int (*rename)(const char* from, const char* to);
  int (*unlink)(const char* path);
};

// The calls of the operating system itself.
const FileSystemCalls& systemFileCalls();

// The calls in use; a test may overwrite entries and must put the old table back.
FileSystemCalls& fileSystemCalls();
