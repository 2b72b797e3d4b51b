// The first bytes of a file.
#include "console/files/file_start.h"

#include <sys/stat.h>

#include "console/files/file_paths.h"
#include "console/files/file_steps.h"
#include "console/files/file_system_calls.h"
#include "console/files/open_file.h"

FileStart readFileStart(const std::string& path, std::size_t limit) {
  FileStart start;
  // Nothing through a link the rule for links does not follow.
  struct stat info;
  const OpenFile file = openToLookInto(path, info);
  if (file.get() < 0) return start;
  if (S_ISREG(info.st_mode)) {
    start.plainFile = true;
    start.size = static_cast<std::int64_t>(info.st_size);
    if (readAllFrom(file.get(), start.bytes, limit) != 0) start.bytes.clear();
  }
  return start;
}
