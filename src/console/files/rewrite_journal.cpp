// A journal file holds a header and the new content:
//   "zozizavi journal" LF, the writer's process number LF, device and inode LF, the length
//   of the file's absolute path LF, the path LF, the content's length LF, the content,
//   then LF "end" LF.
// It is whole only with the end line; one without it was never flushed whole, so its file
// was not touched yet. The old bytes the new content covers are kept in memory while the
// file is rewritten, to put back when a step fails.
#include "console/files/rewrite_journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <utility>

#include "console/files/file_name_lookup.h"
#include "console/files/file_paths.h"
#include "console/files/file_steps.h"
#include "console/files/file_system_calls.h"
#include "console/files/working_folder.h"
#include "console/text/error_code.h"

namespace {

constexpr std::string_view journalPrefix = ".zozizavi-journal.";
constexpr std::string_view journalMagic = "zozizavi journal\n";
constexpr std::string_view journalEnd = "\nend\n";
// No file the program writes comes near this; a bigger journal is none of its own.
constexpr std::size_t journalSizeLimit = 1 << 20;

// Holds back the signals that end the program while a file is rewritten: the terminal
// closing during a quit finishes the file first, and the signal takes effect afterwards.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t ending;
    sigemptyset(&ending);
    for (const int signalNumber : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
      sigaddset(&ending, signalNumber);
    }
    sigprocmask(SIG_BLOCK, &ending, &previous_);
  }
  ~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

std::string journalNameOf(const struct stat& info) {
  return std::string(journalPrefix) + std::to_string(info.st_dev) + "." +
         std::to_string(info.st_ino);
}

bool isJournalName(std::string_view name) {
  if (!name.starts_with(journalPrefix)) return false;
  name.remove_prefix(journalPrefix.size());
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return false;
  const auto digits = [](std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  return digits(name.substr(0, dot)) && digits(name.substr(dot + 1));
}

// $XDG_STATE_HOME/zozizavi, or ~/.local/state/zozizavi; empty without a home folder.
std::string stateFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::string(state) + "/zozizavi";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return {};
  return std::string(home) + "/.local/state/zozizavi";
}

// Makes the state folder and any folder on the way to it, for the user alone; the errno of
// the failure, or 0.
int makeStateFolder(const std::string& folder) {
  if (folder.empty()) return ENOENT;
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (fileSystemCalls().mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    if (slash == std::string::npos) return 0;
  }
}

// A journal under this process's own number was left by an earlier process that had the
// number: this one removes each journal it writes before it writes the next.
bool writerRuns(long pid) { return pid != ::getpid() && processRuns(pid); }

bool writeAt(int fd, const char* data, std::size_t length, off_t offset) {
  std::size_t written = 0;
  while (written < length) {
    const ssize_t count = fileSystemCalls().pwrite(fd, data + written, length - written,
                                                   offset + static_cast<off_t>(written));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return false;
    if (count == 0) {
      errno = ENOSPC;
      return false;
    }
    written += static_cast<std::size_t>(count);
  }
  return true;
}

// The first length bytes of the file; false with errno set when reading fails.
bool readHead(int fd, std::size_t length, std::string& bytes) {
  bytes.assign(length, '\0');
  std::size_t done = 0;
  while (done < length) {
    const ssize_t count = fileSystemCalls().pread(fd, bytes.data() + done, length - done,
                                                  static_cast<off_t>(done));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return false;
    if (count == 0) break;  // the file is shorter than it was: what is there is all of it
    done += static_cast<std::size_t>(count);
  }
  bytes.resize(done);
  return true;
}

struct Journal {
  long pid = 0;
  std::string device;
  std::string inode;
  std::string path;
  std::string content;
  bool whole = false;
};

// The next line of text from position, without its line end; nothing at the end.
std::optional<std::string_view> takeLine(std::string_view text, std::size_t& position) {
  const std::size_t end = text.find('\n', position);
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view line = text.substr(position, end - position);
  position = end + 1;
  return line;
}

std::optional<std::size_t> numberOf(std::string_view text) {
  if (text.empty() || text.size() > 18) return std::nullopt;
  std::size_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  return value;
}

// The journal at path, or nothing when it is no journal of the program's (another file of
// the name, or one that cannot be read). A journal cut short has whole false.
std::optional<Journal> readJournal(const std::string& path) {
  const int fd = openRetrying(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW |
                                                O_NONBLOCK, 0);
  if (fd < 0) return std::nullopt;
  std::string text;
  const int failure = readAllFrom(fd, text, journalSizeLimit + 1);
  fileSystemCalls().close(fd);
  if (failure != 0 || text.size() > journalSizeLimit) return std::nullopt;
  Journal journal;
  // Killed before even the first line was out: the writer's journal all the same.
  if (text.size() < journalMagic.size() && journalMagic.starts_with(text)) return journal;
  if (!text.starts_with(journalMagic)) return std::nullopt;
  std::size_t position = journalMagic.size();
  const auto pid = takeLine(text, position);
  if (!pid) return journal;  // cut short before its header was whole: of a dead writer
  journal.pid = static_cast<long>(numberOf(*pid).value_or(0));
  const auto identity = takeLine(text, position);
  const auto pathLength = takeLine(text, position);
  if (!identity || !pathLength || !numberOf(*pathLength)) return journal;
  const std::size_t blank = identity->find(' ');
  if (blank == std::string_view::npos) return journal;
  journal.device = std::string(identity->substr(0, blank));
  journal.inode = std::string(identity->substr(blank + 1));
  const std::size_t length = *numberOf(*pathLength);
  if (position + length + 1 > text.size() || text[position + length] != '\n') return journal;
  journal.path = text.substr(position, length);
  position += length + 1;
  const auto contentLength = takeLine(text, position);
  if (!contentLength || !numberOf(*contentLength)) return journal;
  const std::size_t size = *numberOf(*contentLength);
  if (position + size + journalEnd.size() != text.size() ||
      std::string_view(text).substr(position + size) != journalEnd) {
    return journal;
  }
  journal.content = text.substr(position, size);
  journal.whole = true;
  return journal;
}

std::string journalText(const struct stat& info, const std::string& absoluteTarget,
                        std::string_view content) {
  std::string text(journalMagic);
  text += std::to_string(::getpid()) + "\n";
  text += std::to_string(info.st_dev) + " " + std::to_string(info.st_ino) + "\n";
  text += std::to_string(absoluteTarget.size()) + "\n" + absoluteTarget + "\n";
  text += std::to_string(content.size()) + "\n";
  text += content;
  text += journalEnd;
  return text;
}

// Opens a new journal at path. One left by a program that no longer runs is dropped; one
// of a program that still runs means that program is rewriting the file (EBUSY).
int openNewJournal(const std::string& path) {
  for (int attempt = 0;; ++attempt) {
    const int fd = openRetrying(path.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd >= 0 || errno != EEXIST || attempt > 0) return fd;
    const std::optional<Journal> leftover = readJournal(path);
    if (leftover && writerRuns(leftover->pid)) {
      errno = EBUSY;
      return -1;
    }
    if (fileSystemCalls().unlink(path.c_str()) != 0) return -1;
  }
}

bool refusedByFolder(int errnoValue) {
  return errnoValue == EACCES || errnoValue == EPERM || errnoValue == EROFS;
}

// Writes the journal whole and flushed, in the target's folder or else the state folder;
// returns its path. Raises the failure, leaving nothing behind.
std::string writeJournal(const struct stat& info, const std::string& target,
                         const std::string& name, std::string_view content) {
  const std::string text = journalText(info, absolutePathOf(target), content);
  std::string folder = folderOf(target);
  int fd = openNewJournal(folder + "/" + journalNameOf(info));
  if (fd < 0 && refusedByFolder(errno)) {
    const int besideFailure = errno;
    folder = stateFolder();
    if (const int failure = makeStateFolder(folder); failure != 0) {
      raiseFromErrno(folder.empty() ? besideFailure : failure, FileAccess::Write, name);
    }
    fd = openNewJournal(folder + "/" + journalNameOf(info));
  }
  if (fd < 0) raiseFromErrno(errno, FileAccess::Write, name);
  const std::string path = folder + "/" + journalNameOf(info);
  int failure = writeAllRetrying(fd, text);
  if (failure == 0 && fileSystemCalls().fsync(fd) != 0) failure = errno;
  if (fileSystemCalls().close(fd) != 0 && failure == 0) failure = errno;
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

// The journal names in folder; none when it cannot be read.
std::vector<std::string> journalsIn(const std::string& folder) {
  std::vector<std::string> found;
  DIR* listing = fileSystemCalls().opendir(folder.c_str());
  if (listing == nullptr) return found;
  while (const dirent* entry = fileSystemCalls().readdir(listing)) {
    if (isJournalName(entry->d_name)) found.push_back(folder + "/" + entry->d_name);
  }
  fileSystemCalls().closedir(listing);
  return found;
}

// Completes the rewrite the journal at path stands for. shown names the file; empty to take
// the name from the journal, and then only a file of the current folder is completed.
std::optional<RecoveredRewrite> recoverJournal(const std::string& path, std::string shown) {
  struct stat journalInfo;
  if (fileSystemCalls().lstat(path.c_str(), &journalInfo) != 0 || !S_ISREG(journalInfo.st_mode)) {
    return std::nullopt;
  }
  const std::optional<Journal> journal = readJournal(path);
  if (!journal || writerRuns(journal->pid)) return std::nullopt;
  if (!journal->whole) {
    // Cut short before the file was touched.
    fileSystemCalls().unlink(path.c_str());
    return std::nullopt;
  }
  if (shown.empty()) {
    if (folderOf(journal->path) != currentFolderAbsolute()) return std::nullopt;
    shown = baseNameOf(journal->path);
  }
  const int fd = openRetrying(journal->path.c_str(),
                              O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
  if (fd < 0 && errno == ENOENT) {
    fileSystemCalls().unlink(path.c_str());  // the file it was for is gone
    return std::nullopt;
  }
  if (fd < 0) return RecoveredRewrite{shown, errorCodeFromErrno(errno, FileAccess::Write)};
  struct stat info;
  if (fileSystemCalls().fstat(fd, &info) != 0) {
    const int failure = errno;
    fileSystemCalls().close(fd);
    return RecoveredRewrite{shown, errorCodeFromErrno(failure, FileAccess::Write)};
  }
  if (!S_ISREG(info.st_mode) || std::to_string(info.st_dev) != journal->device ||
      std::to_string(info.st_ino) != journal->inode) {
    // Another file has taken the name since: the journal is of no use to it.
    fileSystemCalls().close(fd);
    fileSystemCalls().unlink(path.c_str());
    return std::nullopt;
  }
  int failure = 0;
  {
    const EndingSignalsHeld held;
    const std::string& content = journal->content;
    if (!writeAt(fd, content.data(), content.size(), 0) ||
        fileSystemCalls().ftruncate(fd, static_cast<off_t>(content.size())) != 0 ||
        fileSystemCalls().fsync(fd) != 0) {
      failure = errno;
    }
  }
  if (fileSystemCalls().close(fd) != 0 && failure == 0) failure = errno;
  if (failure == 0 && fileSystemCalls().unlink(path.c_str()) != 0) failure = errno;
  return RecoveredRewrite{shown, failure == 0 ? 0 : errorCodeFromErrno(failure, FileAccess::Write)};
}

}  // namespace

void rewriteThroughJournal(int fd, const struct stat& info, const std::string& target,
                           const std::string& name, std::string_view content) {
  const EndingSignalsHeld held;
  const std::size_t oldSize = static_cast<std::size_t>(info.st_size);
  const std::size_t newSize = content.size();
  std::string oldHead;
  if (!readHead(fd, std::min(oldSize, newSize), oldHead)) {
    raiseFromErrno(errno, FileAccess::Write, name);
  }
  const std::string journal = writeJournal(info, target, name, content);

  // Puts the old bytes back; the journal goes only once they are, otherwise the next start
  // completes the new content from it.
  const auto restore = [&](int failure) {
    if (writeAt(fd, oldHead.data(), oldHead.size(), 0) &&
        fileSystemCalls().ftruncate(fd, static_cast<off_t>(oldSize)) == 0 &&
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
      if (!writeAt(fd, content.data() + oldSize, newSize - oldSize, static_cast<off_t>(oldSize))) {
        restore(errno);
      }
      headLength = oldSize;
    }
  }
  if (!writeAt(fd, content.data(), headLength, 0)) restore(errno);
  if (newSize < oldSize) {
    if (fileSystemCalls().ftruncate(fd, static_cast<off_t>(newSize)) != 0) restore(errno);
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
  if (beside == 0) return 0;
  const std::string folder = stateFolder();
  if (folder.empty()) return beside;
  return mayMakeFileIn(folder);
}

std::vector<RecoveredRewrite> recoverInterruptedRewrites(const std::vector<std::string>& names) {
  // Each journal path with the name of its file, when that is known.
  std::vector<std::pair<std::string, std::string>> candidates;
  const auto add = [&](const std::string& path, const std::string& shown) {
    for (const auto& candidate : candidates) {
      if (candidate.first == path) return;
    }
    candidates.emplace_back(path, shown);
  };
  const std::string state = stateFolder();
  for (const std::string& name : names) {
    try {
      const std::string resolved = resolveFileName(name);
      const std::string target = followLinks(resolved);
      struct stat info;
      if (fileSystemCalls().stat(target.c_str(), &info) != 0) continue;
      add(folderOf(target) + "/" + journalNameOf(info), resolved);
      if (!state.empty()) add(state + "/" + journalNameOf(info), resolved);
    } catch (const ErrorCode&) {
      // A name that cannot be looked up has no file to complete.
    }
  }
  for (const std::string& path : journalsIn(".")) add(path, {});
  if (!state.empty()) {
    for (const std::string& path : journalsIn(state)) add(path, {});
  }
  std::vector<RecoveredRewrite> recovered;
  for (const auto& [path, shown] : candidates) {
    if (auto result = recoverJournal(path, shown)) recovered.push_back(std::move(*result));
  }
  return recovered;
}

std::string recoveryLine(const RecoveredRewrite& recovered) {
  if (recovered.errorCode == 0) {
    return recovered.file + ": the save that was cut short has been completed";
  }
  return recovered.file + ": the save that was cut short could not be completed yet: error " +
         std::to_string(recovered.errorCode) + " (" +
         std::string(errorMeaning(recovered.errorCode)) + ")";
}
