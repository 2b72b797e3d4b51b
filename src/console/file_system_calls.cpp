// The real operating-system calls behind the data files' seam.
#include "console/file_system_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace {

// Fills a constant table with captureless lambdas that pass each call straight to the system, and
// hands it out read-only through one accessor and as a writable copy through the other.
constexpr FileSystemCalls realCalls{
    [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
    [](int fd, void* buffer, std::size_t size) { return ::read(fd, buffer, size); },
    [](int fd, const void* buffer, std::size_t size) { return ::write(fd, buffer, size); },
    [](int fd) { return ::fsync(fd); },
    [](int fd, mode_t mode) { return ::fchmod(fd, mode); },
    [](int fd) { return ::close(fd); },
    [](const char* from, const char* to) { return std::rename(from, to); },
    [](const char* path) { return ::unlink(path); },
};

}  // namespace

const FileSystemCalls& systemFileCalls() { return realCalls; }

FileSystemCalls& fileSystemCalls() {
  // Copied once, at the first call, and shared by the whole process: an overwritten entry stays in
  // force until systemFileCalls() is assigned back.
  static FileSystemCalls calls = realCalls;
  return calls;
}
