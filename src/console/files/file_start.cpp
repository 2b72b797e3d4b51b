// The first bytes of a file.
#include "console/files/file_start.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "console/files/file_steps.h"
#include "console/files/file_system_calls.h"

FileStart readFileStart(const std::string& path, std::size_t limit) {
  FileStart start;
  const int fd = openRetrying(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
  if (fd < 0) return start;
  struct stat info;
  if (fileSystemCalls().fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    start.plainFile = true;
    start.size = static_cast<std::int64_t>(info.st_size);
    if (readAllFrom(fd, start.bytes, limit) != 0) start.bytes.clear();
  }
  fileSystemCalls().close(fd);
  return start;
}
