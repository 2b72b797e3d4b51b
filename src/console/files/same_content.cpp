// Compares a file on disk with the bytes a save would give it: one open, one fstat and a
// read of no more than those bytes and one more.
#include "console/files/same_content.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "console/files/file_name_lookup.h"
#include "console/files/file_paths.h"
#include "console/files/file_system_calls.h"
#include "console/files/open_file.h"
#include "console/text/error_code.h"

namespace {

// Reads the open file to its end, stopping as soon as it differs from bytes.
bool readsAs(int fd, std::string_view bytes) {
  char buffer[8192];
  std::size_t at = 0;
  for (;;) {
    const std::size_t wanted = std::min(sizeof buffer, bytes.size() - at + 1);
    const ssize_t count = fileSystemCalls().read(fd, buffer, wanted);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return false;
    if (count == 0) return at == bytes.size();
    const auto got = static_cast<std::size_t>(count);
    if (got > bytes.size() - at || bytes.substr(at, got) != std::string_view(buffer, got)) {
      return false;
    }
    at += got;
  }
}

}  // namespace

bool fileHoldsBytes(const std::string& name, std::string_view bytes) {
  std::string found;
  try {
    found = resolveFileName(name, FileAccess::Write);
  } catch (const ErrorCode&) {
    return false;
  }
  // Without blocking, as a pipe put in the file's place must not hold the program. A link
  // that may not be followed holds nothing of the file's: the save refuses it in words.
  struct stat info;
  const OpenFile file = openToLookInto(found, info);
  if (file.get() < 0) return false;
  return S_ISREG(info.st_mode) && static_cast<std::size_t>(info.st_size) == bytes.size() &&
         readsAs(file.get(), bytes);
}
