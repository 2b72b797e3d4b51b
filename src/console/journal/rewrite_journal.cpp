// The rewrite in place: the journal written whole and flushed first, then the file. The old
// bytes the new content covers are kept in memory while the file is rewritten, to put back
// when a step fails. The journal's format is journal_format's; what a start does with a
// journal it finds is journal_recovery's.
#include "console/journal/rewrite_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <optional>

#include "console/files/file_paths.h"
#include "console/files/file_steps.h"
#include "console/files/file_system_calls.h"
#include "console/files/open_file.h"
#include "console/files/own_files.h"
#include "console/files/working_folder.h"
#include "console/journal/journal_format.h"
#include "console/text/ending_signals.h"
#include "console/text/error_code.h"

namespace {

// Makes the state folder and any folder on the way to it, for the user alone; the errno of
// the failure, or 0. One that others may write is refused: a journal there could be
// swapped.
int makeStateFolder(const std::string& folder) {
  if (folder.empty()) return ENOENT;
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (fileSystemCalls().mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    if (slash == std::string::npos) break;
  }
  struct stat info;
  if (fileSystemCalls().lstat(folder.c_str(), &info) != 0) return errno;
  return distrustOfFolder(info).empty() ? 0 : EACCES;
}

// A descriptor of its own for reading the file open at fd (info its fstat); none where the
// path no longer names that file, and fd itself is read then. A file system that loses a
// write made on a descriptor after a read on it (FAT through FUSE) then still takes the
// rewrite.
OpenFile ownReader(const struct stat& info, const std::string& target) {
  constexpr int Flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK;
  OpenFile reader(openRetrying(target.c_str(), Flags, 0));
  struct stat opened;
  if (reader.get() >= 0 && fileSystemCalls().fstat(reader.get(), &opened) == 0 &&
      opened.st_dev == info.st_dev && opened.st_ino == info.st_ino) {
    return reader;
  }
  return OpenFile(-1);
}

// The first length bytes of the file (fewer where it is shorter); the errno of a failing
// read, or 0.
int readHead(int fd, std::size_t length, std::string& bytes) {
  bytes.assign(length, '\0');
  std::size_t done = 0;
  while (done < length) {
    const ssize_t count =
        fileSystemCalls().pread(fd, bytes.data() + done, length - done, static_cast<off_t>(done));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return errno;
    if (count == 0) break;  // the file is shorter than it was: what is there is all of it
    done += static_cast<std::size_t>(count);
  }
  bytes.resize(done);
  return 0;
}

// What stands under the journal's name in the open folder: nothing (ENOENT), a journal of
// the user's own whose writer has ended (removed, so 0), one whose writer still runs
// (EBUSY: that program is rewriting the file), or another file (EEXIST), which the
// rewrite leaves alone.
int clearJournalName(int folderFd, const std::string& folder, const std::string& name) {
  bool own = false;
  std::string text;
  {
    constexpr int Flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK;
    const OpenFile file(openAtRetrying(folderFd, name.c_str(), Flags, 0));
    if (file.get() < 0) return errno == ENOENT ? ENOENT : EEXIST;
    struct stat info;
    own = fileSystemCalls().fstat(file.get(), &info) == 0 &&
          distrustOfFileToApply(info).empty() &&
          readAllFrom(file.get(), text, JournalSizeLimit + 1) == 0;
  }
  if (!own) return EEXIST;
  const std::optional<Journal> leftover = parseJournal(text);
  if (leftover && journalWriterRuns(leftover->writer)) return EBUSY;
  const std::string path = folder + "/" + name;
  return fileSystemCalls().unlink(path.c_str()) == 0 ? 0 : errno;
}

// Opens a new journal of that name in folder, readable by those who may read the file
// (mode its permissions) and writable by its writer alone, so that another member of a
// shared folder may complete it; -1 with errno when it cannot. A file of another user there
// gives EEXIST.
int openNewJournal(const std::string& folder, const std::string& name, mode_t mode) {
  OpenFile held(openRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  const int folderFd = held.get();
  if (folderFd < 0) return -1;
  int fd = -1;
  for (int attempt = 0; attempt < 2; ++attempt) {
    fd = openAtRetrying(folderFd, name.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW,
                        0600 | (mode & 0044));
    if (fd >= 0 || errno != EEXIST) break;
    if (const int standing = clearJournalName(folderFd, folder, name); standing != 0) {
      if (standing == ENOENT) continue;  // gone since: try again
      errno = standing;
      break;
    }
  }
  const int failure = errno;
  static_cast<void>(held.close());  // a folder only looked into: nothing to lose
  errno = failure;
  return fd;
}

bool refusedByFolder(int errnoValue) {
  return errnoValue == EACCES || errnoValue == EPERM || errnoValue == EROFS;
}

// The folder of the target as the state folder's journal names it: absolute.
std::string absoluteFolderOf(const std::string& target) {
  const std::string folder = folderOf(target);
  return folder == "." ? currentFolderAbsolute() : absolutePathOf(folder);
}

// Writes the journal whole and flushed, in the target's folder or else the state folder;
// returns its path. Raises the failure, leaving nothing behind.
std::string writeJournal(const struct stat& info, const std::string& target,
                         const std::string& name, std::string_view content,
                         const OldBytes& old) {
  const std::string journalName = journalNameOf(info.st_dev, info.st_ino);
  std::string folder = folderOf(target);
  std::string text = journalText(::getpid(), info, {}, baseNameOf(target), content, &old);
  int fd = openNewJournal(folder, journalName, info.st_mode);
  if (fd < 0 && (refusedByFolder(errno) || errno == EEXIST)) {
    const int besideFailure = errno == EEXIST ? EACCES : errno;
    folder = programStateFolder();
    if (const int failure = makeStateFolder(folder); failure != 0) {
      raiseFromErrno(folder.empty() ? besideFailure : failure, FileAccess::Write, name);
    }
    // A journal in the state folder names its file's folder by its absolute path, which
    // the next start must be able to open: past PATH_MAX it could not, and the file would
    // stay half saved. No rewrite in place there.
    const std::string absolute = absoluteFolderOf(target);
    if (absolute.empty() || absolute.size() + 1 + baseNameOf(target).size() >= PATH_MAX) {
      throw ErrorCode(errorCodeFromErrno(ENAMETOOLONG, FileAccess::Write), name,
                      TooDeepForJournalMeaning);
    }
    text = journalText(::getpid(), info, absolute, baseNameOf(target), content, &old);
    fd = openNewJournal(folder, journalName, info.st_mode);
  }
  if (fd < 0) raiseFromErrno(errno, FileAccess::Write, name);
  const std::string path = folder + "/" + journalName;
  OpenFile journal(fd);
  int failure = writeAllRetrying(journal.get(), text);
  if (failure == 0 && fileSystemCalls().fsync(journal.get()) != 0) failure = errno;
  if (const int closing = journal.close(); failure == 0) failure = closing;
  if (failure == 0) failure = syncFolder(folder);
  if (failure != 0) {
    fileSystemCalls().unlink(path.c_str());
    raiseFromErrno(failure, FileAccess::Write, name);
  }
  return path;
}

// The errno of why nothing could be made in folder, or 0; for a folder still to be made,
// the first one on the way that is there decides.
int mayMakeFileIn(std::string folder) {
  while (!folder.empty()) {
    struct stat info;
    if (fileSystemCalls().stat(folder.c_str(), &info) == 0) {
      if (!S_ISDIR(info.st_mode)) return ENOTDIR;
      return fileSystemCalls().mayWrite(folder.c_str()) == 0 ? 0 : errno;
    }
    if (errno != ENOENT) return errno;
    folder = folderOf(folder);
  }
  return ENOENT;
}

// Whether a file that is not the user's own journal stands under the journal's name beside
// the target, which sends the journal to the state folder.
bool foreignFileUnderJournalName(const std::string& target) {
  struct stat info;
  if (fileSystemCalls().stat(target.c_str(), &info) != 0) return false;
  const std::string journal = folderOf(target) + "/" + journalNameOf(info.st_dev, info.st_ino);
  struct stat standing;
  return fileSystemCalls().lstat(journal.c_str(), &standing) == 0 && !distrustOfFileToApply(standing).empty();
}

}  // namespace

void rewriteThroughJournal(int fd, const struct stat& info, const std::string& target,
                           const std::string& name, std::string_view content) {
  const EndingSignalsHeld held;
  const std::size_t oldSize = static_cast<std::size_t>(info.st_size);
  const std::size_t newSize = content.size();
  // The old bytes the new content covers, and the sum of the rest: the journal records
  // them, so that a start can tell what this save may have left from a later save.
  OldBytes old{oldSize, {}, 0};
  std::string& oldHead = old.covered;
  int readFailure = 0;
  {
    // Closed again before the file is written.
    const OpenFile own = ownReader(info, target);
    const int reader = own.get() >= 0 ? own.get() : fd;
    readFailure = readHead(reader, std::min(oldSize, newSize), oldHead);
    if (readFailure == 0 && oldSize > newSize) {
      readFailure = checksumFrom(reader, newSize, old.tailSum);
    }
  }
  if (readFailure != 0) raiseFromErrno(readFailure, FileAccess::Write, name);
  const std::string journal = writeJournal(info, target, name, content, old);

  // Puts the old bytes back; the journal goes only once they are, otherwise the next start
  // completes the new content from it.
  const auto restore = [&](int failure) {
    if (writeAt(fd, oldHead.data(), oldHead.size(), 0) == 0 && resizeFile(fd, oldSize) == 0 &&
        fileSystemCalls().fsync(fd) == 0) {
      fileSystemCalls().unlink(journal.c_str());
    }
    raiseFromErrno(failure, FileAccess::Write, name);
  };
  std::size_t headLength = newSize;
  if (newSize > oldSize) {
    // Room for the longer content first, so that a full disk fails before an old byte
    // changes: a reservation, or where the file system cannot reserve, the part beyond the
    // old end written first.
    const off_t extra = static_cast<off_t>(newSize - oldSize);
    if (fileSystemCalls().fallocate(fd, static_cast<off_t>(oldSize), extra) != 0) {
      const int failure = errno;
      if (failure != EOPNOTSUPP && failure != ENOSYS && failure != EINVAL) {
        fileSystemCalls().unlink(journal.c_str());
        raiseFromErrno(failure, FileAccess::Write, name);
      }
      const int ending =
          writeAt(fd, content.data() + oldSize, newSize - oldSize, static_cast<off_t>(oldSize));
      if (ending == 0) {
        headLength = oldSize;
      } else if (ending != EPERM) {
        restore(ending);
      }
      // EPERM: a file system that refuses a write beginning at a file's end (FAT through
      // FUSE) takes the whole content in one write from the start instead; the journal
      // stands for the old bytes that write changes before the room is known.
    }
  }
  if (const int failure = writeAt(fd, content.data(), headLength, 0); failure != 0) {
    restore(failure);
  }
  if (newSize < oldSize) {
    if (const int failure = resizeFile(fd, newSize); failure != 0) restore(failure);
    // From here on the old tail is gone: the file is the new one, and a failure keeps the
    // journal that completes it.
    if (fileSystemCalls().fsync(fd) != 0) raiseFromErrno(errno, FileAccess::Write, name);
  } else if (fileSystemCalls().fsync(fd) != 0) {
    restore(errno);
  }
  if (fileSystemCalls().unlink(journal.c_str()) != 0) {
    raiseFromErrno(errno, FileAccess::Write, name);
  }
}

int journalPlaceRefusal(const std::string& target) {
  const int beside = fileSystemCalls().mayWrite(folderOf(target).c_str()) == 0 ? 0 : errno;
  if (beside == 0 && !foreignFileUnderJournalName(target)) return 0;
  const std::string folder = programStateFolder();
  if (folder.empty()) return beside != 0 ? beside : EACCES;
  return mayMakeFileIn(folder);
}
