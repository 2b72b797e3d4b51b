// New files by link(2): the content goes to a hidden file that is flushed to disk, then it
// is linked under its real name, which fails when the name exists. A failed write thus
// never leaves a half-made file under the real name, and of two runs that make the same
// file at once one makes it and the other finds it made. Where the file system has no hard
// links, a rename that never replaces does the same; only where that is missing too is the
// file made under its name and then written.
#include "console/files/new_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "console/files/file_name_lookup.h"
#include "console/files/file_steps.h"
#include "console/files/file_system_calls.h"
#include "console/files/open_file.h"
#include "console/files/temporary_files.h"
#include "console/text/error_code.h"

namespace {

// Writes, flushes and closes; the errno of the failure, or 0. The file is closed either way.
[[nodiscard]] int finishFile(OpenFile file, std::string_view content) {
  int failure = writeAllRetrying(file.get(), content);
  if (failure == 0 && fileSystemCalls().fsync(file.get()) != 0) failure = errno;
  if (const int closing = file.close(); failure == 0) failure = closing;
  return failure;
}

std::string readAll(const std::string& name) {
  std::string content;
  if (const int failure = readWholeFile(name, content); failure != 0) {
    raiseFromErrno(failure, FileAccess::Write, name);
  }
  return content;
}

// The new name made to last. The file is whole under its name already, yet until the folder
// is flushed a power loss may take the name: a flush that fails is the file's failure, so
// that no file is said made before it is on disk (a rerun finds it and leaves it).
void syncCurrentFolder(const std::string& name) {
  if (const int failure = syncFolder("."); failure != 0) {
    raiseFromErrno(failure, FileAccess::Write, name);
  }
}

// For file systems without hard links (FAT on a memory stick): the file is made under
// its name with O_EXCL and removed again when its content cannot be written whole.
bool createExclusively(const std::string& name, std::string_view content) {
  const int fd =
      openRetrying(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    if (errno == EEXIST) return false;
    raiseFromErrno(errno, FileAccess::Write, name);
  }
  if (const int failure = finishFile(OpenFile(fd), content); failure != 0) {
    fileSystemCalls().unlink(name.c_str());
    raiseFromErrno(failure, FileAccess::Write, name);
  }
  syncCurrentFolder(name);
  return true;
}

}  // namespace

std::optional<std::string> findEntryIgnoringCase(const std::string& name) {
  const std::string found = resolveFileName(name);
  struct stat info;
  if (fileSystemCalls().lstat(found.c_str(), &info) != 0) return std::nullopt;
  return found;
}


bool placeNewFile(const std::string& written, const std::string& name) {
  struct Remover {
    const std::string& path;
    ~Remover() { fileSystemCalls().unlink(path.c_str()); }
  } removeWritten{written};
  if (findEntryIgnoringCase(name)) return false;
  if (fileSystemCalls().link(written.c_str(), name.c_str()) == 0) {
    syncCurrentFolder(name);
    return true;
  }
  switch (errno) {
    case EEXIST:
      return false;
    case EPERM:
    case ENOTSUP:
    case ENOSYS:
      if (fileSystemCalls().renameNoReplace(written.c_str(), name.c_str()) == 0) {
        syncCurrentFolder(name);
        return true;
      }
      if (errno == EEXIST) return false;
      if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        raiseFromErrno(errno, FileAccess::Write, name);
      }
      return createExclusively(name, readAll(written));
    default:
      raiseFromErrno(errno, FileAccess::Write, name);
  }
}

void removeEmptyLeftover(const std::string& name) {
  const std::optional<std::string> found = findEntryIgnoringCase(name);
  struct stat info;
  // Only the user's own: an empty file of another member of a shared folder is theirs to keep.
  if (found && fileSystemCalls().lstat(found->c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
      info.st_size == 0 && info.st_uid == ::geteuid()) {
    fileSystemCalls().unlink(found->c_str());
  }
}

bool createNewFile(const std::string& name, std::string_view content) {
  if (findEntryIgnoringCase(name)) return false;
  // The pattern of the data files' temporaries, so that one left by a run that was killed
  // is known for what it is.
  std::string written;
  const int fd = createTemporaryFor(AT_FDCWD, {}, name, 0666, written);
  if (fd < 0 && errno == EEXIST) {
    throw ErrorCode(errorCodeFromErrno(EEXIST, FileAccess::Write), name,
                    TemporaryNamesTakenMeaning);
  }
  if (fd < 0) raiseFromErrno(errno, FileAccess::Write, name);
  if (const int failure = finishFile(OpenFile(fd), content); failure != 0) {
    fileSystemCalls().unlink(written.c_str());
    raiseFromErrno(failure, FileAccess::Write, name);
  }
  return placeNewFile(written, name);
}
