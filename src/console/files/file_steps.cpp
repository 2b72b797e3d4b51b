/*
 * Works on files, folders and processes in small steps, with the file operations going through the
 * replaceable call table. Most functions hand a failure back as an errno value, which a caller can
 * turn into the program's error with raiseFromErrno. The read and write loops carry on after short
 * transfers and after EINTR.
 */
#include "console/files/file_steps.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "console/files/file_system_calls.h"
#include "console/files/open_file.h"

void raiseFromErrno(int errnoValue, FileAccess access, const std::string& name) {
  throw ErrorCode(errorCodeFromErrno(errnoValue, access), name);
}

int openFolder(const std::string& folder) {
  return openRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK, 0);
}

int syncFolder(const std::string& folder) {
  const OpenFile held(openFolder(folder));
  if (held.get() < 0) return 0;
  if (fileSystemCalls().fsync(held.get()) == 0) return 0;
  return errno != EINVAL && errno != ENOTSUP ? errno : 0;
}

bool processRuns(long pid) {
  // To kill, 0 or a negative number means a group of processes, so the answer would not be about
  // one process.
  if (pid <= 0) return false;
  // EPERM: it runs, as a process the program may not signal.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

int readAllFrom(int fd, std::string& content, std::size_t limit) {
  char buffer[8192];
  while (content.size() < limit) {
    // What content already holds counts towards the limit: from empty with a limit of 10000, full
    // reads ask for 8192 bytes and then 1808.
    const std::size_t wanted = std::min(sizeof buffer, limit - content.size());
    const ssize_t count = fileSystemCalls().read(fd, buffer, wanted);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return errno;
    if (count == 0) return 0;
    content.append(buffer, static_cast<std::size_t>(count));
  }
  return 0;
}

int readWholeFile(const std::string& path, std::string& content) {
  const OpenFile file(openRetrying(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0));
  if (file.get() < 0) return errno;
  return readAllFrom(file.get(), content);
}

int writeAt(int fd, const char* data, std::size_t length, off_t offset) {
  std::size_t written = 0;
  while (written < length) {
    // Data and offset advance together after a short write: if 60 of 100 bytes at offset 4096 are
    // taken, the next call writes 40 at 4156.
    const ssize_t count = fileSystemCalls().pwrite(fd, data + written, length - written,
                                                   offset + static_cast<off_t>(written));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return errno;
    // A count of 0 sets no errno, and trying again might never end.
    if (count == 0) return ENOSPC;
    written += static_cast<std::size_t>(count);
  }
  return 0;
}

int resizeFile(int fd, std::size_t size) {
  struct stat info;
  if (fileSystemCalls().fstat(fd, &info) == 0 && info.st_size == static_cast<off_t>(size)) return 0;
  return fileSystemCalls().ftruncate(fd, static_cast<off_t>(size)) == 0 ? 0 : errno;
}
