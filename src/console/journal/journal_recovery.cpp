// What a start does with the journals it finds: completes the rewrites they stand for, drops
// the ones that were never written whole, and leaves alone, naming it, whatever it may not
// trust. A journal is opened relative to its folder's descriptor without following a link
// and judged by what the open file is, not by what its name says.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <set>
#include <unordered_set>
#include <utility>
#include <vector>

#include "console/files/file_name_lookup.h"
#include "console/files/file_paths.h"
#include "console/files/file_steps.h"
#include "console/files/file_system_calls.h"
#include "console/files/open_file.h"
#include "console/files/own_files.h"
#include "console/journal/journal_format.h"
#include "console/journal/rewrite_journal.h"
#include "console/text/error_code.h"
#include "console/text/escaped_text.h"

namespace {

// One place a journal may lie, with the name of its file when the start knows it.
struct Candidate {
  std::string folder;  // the journal's folder: ".", a link target's folder, the state folder
  std::string name;    // the journal's own name
  std::string shown;   // the file as the user knows it; empty for a journal found by a scan
  bool inStateFolder = false;
};

std::string pathOf(const Candidate& candidate) {
  return candidate.folder == "." ? candidate.name : candidate.folder + "/" + candidate.name;
}

RecoveredRewrite leftAlone(const Candidate& candidate, std::string why) {
  return RecoveredRewrite{pathOf(candidate), 0, std::move(why)};
}

bool sameFile(int a, int b) {
  struct stat first, second;
  return fileSystemCalls().fstat(a, &first) == 0 && fileSystemCalls().fstat(b, &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Moves the user's own journal that failed a check out of the way, so that it is kept but
// never taken again; the line that says what was done.
std::string setAside(const Candidate& candidate, const std::string& why) {
  const std::string from = candidate.folder + "/" + candidate.name;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string kept = candidate.name;
    kept += DamagedJournalSuffix;
    // Appended piece by piece: g++ 12 warns falsely of an overlap for "." + to_string(n).
    if (attempt > 0) kept += '.' + std::to_string(attempt);
    const std::string to = candidate.folder + "/" + kept;
    if (fileSystemCalls().renameNoReplace(from.c_str(), to.c_str()) == 0) {
      return why + "; kept as " + escapeControls(kept);
    }
    if (errno == EEXIST) continue;
    // Without a rename that never replaces (FAT): a name not there yet, taken at once.
    struct stat info;
    if ((errno == EINVAL || errno == ENOSYS || errno == ENOTSUP) &&
        fileSystemCalls().lstat(to.c_str(), &info) != 0 &&
        fileSystemCalls().rename(from.c_str(), to.c_str()) == 0) {
      return why + "; kept as " + escapeControls(kept);
    }
    break;
  }
  return why;
}

bool userInGroup(uid_t user, gid_t group) {
  passwd entry{};
  passwd* found = nullptr;
  std::vector<char> buffer(16384);
  if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
    return false;
  }
  if (entry.pw_gid == group) return true;
  int count = 64;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  if (::getgrouplist(entry.pw_name, entry.pw_gid, groups.data(), &count) < 0) {
    groups.resize(static_cast<std::size_t>(count));
    if (::getgrouplist(entry.pw_name, entry.pw_gid, groups.data(), &count) < 0) return false;
  }
  groups.resize(static_cast<std::size_t>(count));
  return std::find(groups.begin(), groups.end(), group) != groups.end();
}

// Whether the user could have written the file directly: then completing their journal
// gives them nothing they did not have.
bool couldWriteDirectly(uid_t user, const struct stat& file) {
  if (file.st_uid == user && (file.st_mode & 0200) != 0) return true;
  if ((file.st_mode & 0002) != 0) return true;
  return (file.st_mode & 0020) != 0 && userInGroup(user, file.st_gid);
}

// Whether this process may remove the journal from its folder: a journal completed but left
// in place would be completed again at the next start, over whatever was saved since.
bool mayRemoveFrom(int folderFd, const std::string& folder, const struct stat& journal) {
  struct stat info;
  if (fileSystemCalls().fstat(folderFd, &info) != 0) return false;
  const uid_t self = ::geteuid();
  if ((info.st_mode & S_ISVTX) != 0 && self != 0 && info.st_uid != self && journal.st_uid != self) {
    return false;
  }
  return fileSystemCalls().mayWrite(folder.c_str()) == 0;
}

bool plainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// The folder the journal's file lies in, opened; -1 with why (a check the journal fails)
// when it names no folder it may.
int openTargetFolder(const Candidate& candidate, const Journal& journal, int journalFolderFd,
                     std::string& why) {
  const bool absolute = journal.folder.starts_with('/');
  if (journal.folder.empty() && !candidate.inStateFolder) return openFolder(candidate.folder);
  if (!absolute) {
    why = "it names no folder";
    return -1;
  }
  OpenFile folder(openFolder(journal.folder));
  const int fd = folder.get();
  if (fd < 0) {
    why = journal.format == 1 && !candidate.inStateFolder ? "it names a file outside its folder"
                                                          : std::string();
    return -1;
  }
  // Beside its file, a journal names a file of its own folder and of no other.
  if (!candidate.inStateFolder && !sameFile(fd, journalFolderFd)) {
    why = "it names a file outside its folder";
    return -1;
  }
  return folder.release();
}

// What the file (info its fstat) holds to the journal's save, read through a descriptor of
// its own: a file system that loses a write made on a descriptor after a read on it (FAT
// through FUSE) still takes the rewrite on the other. A journal that does not record the old
// bytes (format 1 and 2) tells only whether the new ones are there; nothing when the file
// cannot be read.
std::optional<SaveState> saveStateOfFile(int folderFd, const std::string& name,
                                         const struct stat& info, const Journal& journal) {
  const std::string& content = journal.content;
  if (!journal.old && info.st_size != static_cast<off_t>(content.size())) {
    return SaveState::HalfDone;
  }
  const OpenFile reader(openAtRetrying(
      folderFd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK, 0));
  struct stat opened;
  if (reader.get() < 0 || fileSystemCalls().fstat(reader.get(), &opened) != 0 ||
      identityOf(opened) != identityOf(info)) {
    return std::nullopt;
  }
  std::string head;
  if (readAllFrom(reader.get(), head, content.size()) != 0) return std::nullopt;
  if (!journal.old) return head == content ? SaveState::Done : SaveState::HalfDone;
  const auto length = static_cast<std::size_t>(opened.st_size);
  std::uint32_t tailSum = 0;
  if (length > content.size() && checksumFrom(reader.get(), content.size(), tailSum) != 0) {
    return std::nullopt;
  }
  return saveStateOf(journal, head, length, tailSum);
}

// Whether the file has an access list beyond its mode bits: then the mode bits do not say
// who could have written it.
bool hasAccessList(int fd) {
  char entry[8];
  return fileSystemCalls().fgetxattr(fd, "system.posix_acl_access", entry, sizeof entry) >= 0 ||
         errno == ERANGE;
}

// The rewrite the journal at candidate stands for, completed where it may be trusted.
std::optional<RecoveredRewrite> recoverJournal(const Candidate& candidate,
                                               std::set<std::pair<dev_t, ino_t>>& seen) {
  OpenFile folder(openFolder(candidate.folder));
  if (folder.get() < 0) return std::nullopt;
  OpenFile file(openAtRetrying(folder.get(), candidate.name.c_str(),
                               O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK, 0));
  if (file.get() < 0) {
    if (errno == ENOENT) return std::nullopt;
    struct stat info;
    if (errno == ELOOP) return leftAlone(candidate, distrustOfOpenFailure(ELOOP));
    if (fileSystemCalls().lstat((candidate.folder + "/" + candidate.name).c_str(), &info) == 0) {
      if (std::string why = distrustOfFileToApply(info); !why.empty()) return leftAlone(candidate, why);
    }
    return leftAlone(candidate, "it cannot be read");
  }
  struct stat info;
  if (fileSystemCalls().fstat(file.get(), &info) != 0) return std::nullopt;
  if (!seen.insert({info.st_dev, info.st_ino}).second) return std::nullopt;
  const std::string distrust = distrustOfFileToApply(info);
  if (!S_ISREG(info.st_mode)) return leftAlone(candidate, distrust);
  // Another member's journal, which may still be completed where it passes every check.
  const bool member = info.st_uid != ::geteuid() && (info.st_mode & 022) == 0;
  if (!distrust.empty() && !member) return leftAlone(candidate, distrust);
  const bool own = distrust.empty();
  std::string text;
  if (readAllFrom(file.get(), text, JournalSizeLimit + 1) != 0 || text.size() > JournalSizeLimit) {
    return own ? std::nullopt : std::optional(leftAlone(candidate, distrust));
  }
  // Read whole: a close that fails loses nothing of what was read.
  static_cast<void>(file.close());
  const std::string path = candidate.folder + "/" + candidate.name;
  const std::optional<Journal> journal = parseJournal(text);
  // A hidden file of the user's own under the name, not the program's: never touched.
  if (!journal) return own ? std::nullopt : std::optional(leftAlone(candidate, distrust));
  if (journalWriterRuns(journal->writer) || !journal->whole) {
    if (!own) return leftAlone(candidate, distrust);
    // Cut short before the file was touched.
    if (!journal->whole) fileSystemCalls().unlink(path.c_str());
    return std::nullopt;
  }
  // Without a checksum, only the user's own journal of version 1.0.0 is taken.
  if (!own && journal->format < 2) return leftAlone(candidate, distrust);
  std::string failedCheck;
  if (journal->damaged) {
    failedCheck = "its checksum or its fields do not match";
  } else if (!plainName(journal->name)) {
    failedCheck = "it names a file outside its folder";
  } else if (identityInJournalName(candidate.name) != journal->identity) {
    failedCheck = "it is not the journal of the file it is named after";
  }
  std::string folderCheck;
  OpenFile targetFolder(
      failedCheck.empty() ? openTargetFolder(candidate, *journal, folder.get(), folderCheck) : -1);
  if (failedCheck.empty() && targetFolder.get() < 0) {
    if (folderCheck.empty()) return std::nullopt;  // its folder is gone or out of reach
    failedCheck = folderCheck;
  }
  if (!failedCheck.empty()) {
    return own ? leftAlone(candidate, setAside(candidate, failedCheck))
               : leftAlone(candidate, distrust);
  }
  // A journal found by a scan of the state folder is for a start in its file's folder.
  if (candidate.shown.empty() && candidate.inStateFolder) {
    const OpenFile current(openFolder("."));
    if (!sameFile(targetFolder.get(), current.get())) return std::nullopt;
  }
  const std::string shown = candidate.shown.empty() ? journal->name : candidate.shown;
  OpenFile target(openAtRetrying(targetFolder.get(), journal->name.c_str(),
                                 O_RDWR | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK, 0));
  if (target.get() < 0) {
    if (!own) return leftAlone(candidate, distrust);
    if (errno == ENOENT || errno == ELOOP) {
      fileSystemCalls().unlink(path.c_str());  // the file it was for is gone from its name
      return std::nullopt;
    }
    return RecoveredRewrite{shown, errorCodeFromErrno(errno, FileAccess::Write), {}};
  }
  struct stat targetInfo;
  if (fileSystemCalls().fstat(target.get(), &targetInfo) != 0) {
    return RecoveredRewrite{shown, errorCodeFromErrno(errno, FileAccess::Write), {}};
  }
  if (!S_ISREG(targetInfo.st_mode) || identityOf(targetInfo) != journal->identity) {
    if (!own) return leftAlone(candidate, distrust);
    // Another file has taken the name since: the journal is of no use to it.
    fileSystemCalls().unlink(path.c_str());
    return std::nullopt;
  }
  const std::optional<SaveState> state =
      saveStateOfFile(targetFolder.get(), journal->name, targetInfo, *journal);
  // Someone saved the file since (in place, as another member may): the journal would put
  // back an older robot over that save.
  if (state == SaveState::SavedSince) {
    const std::string why = "its file was saved again since";
    return own ? leftAlone(candidate, setAside(candidate, why)) : leftAlone(candidate, why);
  }
  // A journal that records the old bytes may be completed again and again, each time only
  // over what its save may have left: another member may complete it where they cannot
  // remove it. One that does not is completed only where it can be removed afterwards.
  const bool removable = mayRemoveFrom(folder.get(), candidate.folder, info);
  if (!own) {
    const bool trusted = couldWriteDirectly(info.st_uid, targetInfo) &&
                         !hasAccessList(target.get()) && (journal->old || removable);
    if (!trusted) {
      if (state == SaveState::HalfDone && journal->old) {
        return RecoveredRewrite{shown, 0, {}, static_cast<long>(info.st_uid)};
      }
      return leftAlone(candidate, distrust);
    }
    // Done already, and not this user's to remove: nothing to do or say.
    if (state == SaveState::Done && !removable) return std::nullopt;
  }
  int failure = 0;
  const std::string& content = journal->content;
  // A file that holds the new content already is not written again: a file system that
  // refuses some writes in place (FAT through FUSE) need not take them.
  if (state != SaveState::Done) {
    failure = writeAt(target.get(), content.data(), content.size(), 0);
    if (failure == 0) failure = resizeFile(target.get(), content.size());
  }
  if (failure == 0 && fileSystemCalls().fsync(target.get()) != 0) failure = errno;
  if (const int closing = target.close(); failure == 0) failure = closing;
  if (failure == 0 && (own || removable) && fileSystemCalls().unlink(path.c_str()) != 0) {
    failure = errno;
  }
  return RecoveredRewrite{
      shown, failure == 0 ? 0 : errorCodeFromErrno(failure, FileAccess::Write), {}};
}

// The journal names in the folder; none when it cannot be read.
std::vector<std::string> journalsIn(const std::string& folder) {
  std::vector<std::string> found;
  DIR* listing = fileSystemCalls().opendir(folder.c_str());
  if (listing == nullptr) return found;
  while (const dirent* entry = fileSystemCalls().readdir(listing)) {
    if (identityInJournalName(entry->d_name)) found.emplace_back(entry->d_name);
  }
  fileSystemCalls().closedir(listing);
  return found;
}

class Candidates {
 public:
  // Each place once, found in constant time: a folder of planted journal names must not
  // make a start quadratic.
  void add(Candidate candidate) {
    if (!known_.insert(pathOf(candidate)).second) return;
    list_.push_back(std::move(candidate));
  }
  // The journals a save of the file name (as resolved) may have left, beside its target and
  // in the state folder.
  void addForFile(const std::string& resolved, const std::string& state) {
    try {
      const std::string target = followLinks(resolved);
      struct stat info;
      if (fileSystemCalls().stat(target.c_str(), &info) != 0) return;
      const std::string name = journalNameOf(info.st_dev, info.st_ino);
      add({folderOf(target), name, resolved, false});
      if (!state.empty()) add({state, name, resolved, true});
    } catch (const ErrorCode&) {
      // A name that cannot be followed has no file to complete.
    }
  }
  std::vector<RecoveredRewrite> recover() const {
    std::vector<RecoveredRewrite> recovered;
    std::set<std::pair<dev_t, ino_t>> seen;
    for (const Candidate& candidate : list_) {
      if (auto result = recoverJournal(candidate, seen)) recovered.push_back(std::move(*result));
    }
    return recovered;
  }

 private:
  std::vector<Candidate> list_;
  std::unordered_set<std::string> known_;
};

}  // namespace

std::vector<RecoveredRewrite> recoverInterruptedRewrites(const std::vector<std::string>& names) {
  FolderNameIndex index;
  try {
    index = indexCurrentFolder(FileAccess::Read);
  } catch (const ErrorCode&) {
    // A folder that cannot be read: the names are looked up as they are.
  }
  return recoverInterruptedRewrites(names, index);
}

std::vector<RecoveredRewrite> recoverInterruptedRewrites(const std::vector<std::string>& names,
                                                         const FolderNameIndex& index) {
  const std::string state = programStateFolder();
  Candidates candidates;
  for (const std::string& name : names) candidates.addForFile(resolveFileName(name, index), state);
  for (const std::string& name : index.names) {
    if (identityInJournalName(name)) candidates.add({".", name, {}, false});
  }
  if (!state.empty()) {
    for (const std::string& name : journalsIn(state)) candidates.add({state, name, {}, true});
  }
  return candidates.recover();
}

std::vector<RecoveredRewrite> recoverInterruptedRewritesOf(const std::vector<std::string>& names) {
  const std::string state = programStateFolder();
  Candidates candidates;
  for (const std::string& name : names) {
    try {
      candidates.addForFile(resolveFileName(name), state);
    } catch (const ErrorCode&) {
      // A name that cannot be looked up has no file to complete.
    }
  }
  return candidates.recover();
}

std::string recoveryLine(const RecoveredRewrite& recovered) {
  const std::string file = escapeControls(recovered.file);
  if (!recovered.leftAlone.empty()) return "ignored " + file + ": " + recovered.leftAlone;
  if (recovered.halfSavedBy >= 0) {
    return file + " is half saved: a save of user " + std::to_string(recovered.halfSavedBy) +
           " was cut short, and its journal is not yours to complete";
  }
  if (recovered.errorCode == 0) return file + ": the save that was cut short has been completed";
  return file + ": the save that was cut short could not be completed yet: error " +
         std::to_string(recovered.errorCode) + " (" +
         std::string(errorMeaning(recovered.errorCode)) + ")";
}
