// The writer collects the lines in memory and puts them in place of the old file in one
// rename, so a file is never left half written; where a rename could not keep the file
// what it was (other names linked to it, an owner the program cannot give, a folder it may
// not write), it rewrites the file in place through a journal that the next start
// completes if the rewrite is cut short. Which of the two ways a file takes is
// chooseWriteWay's to say. A file made new hands its lines to createNewFile.
#include "console/saving/number_file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <utility>
#include <vector>

#include "console/files/file_history.h"
#include "console/files/file_name_lookup.h"
#include "console/files/file_paths.h"
#include "console/files/file_steps.h"
#include "console/files/file_system_calls.h"
#include "console/files/open_file.h"
#include "console/files/own_files.h"
#include "console/files/folder_syncs.h"
#include "console/files/new_files.h"
#include "console/files/temporary_files.h"
#include "console/journal/rewrite_journal.h"
#include "console/saving/number_lines.h"
#include "console/saving/write_way.h"
#include "console/text/error_code.h"

namespace {

// The permissions a new file gets from its creator's umask.
mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

struct NumberFileWriter::State {
  std::string name;       // the file as the program knows it
  std::string target;     // the file that is replaced: the name, or where its link points
  std::vector<uid_t> linkOwners;  // of the links from the name to the target, each checked
  std::string temporary;  // the hidden new file beside the target until it is renamed
  OpenFile file{-1};  // the new file, or the target itself for a rewrite in place
  std::string content;
  bool replacesFile = false;
  bool inPlace = false;  // the target itself is open and is rewritten at close
  bool makesNew = false;  // a file made new at close; nothing is open before
  bool closed = false;
  VersionKeeper* versions = nullptr;  // where the old bytes are kept, as it asks; set by open
  // Where the flushes of the rename's folder and the versions' go; set by open.
  std::optional<FolderSync> syncs;
  bool versionHandled = false;  // keepEarlierVersionNow ran
  std::optional<std::string> unkept;  // its line for unkeptVersions
  struct stat old {};
  struct stat opened {};  // the target as opened for the rewrite in place
  mode_t mode = 0;  // the permissions the file has once written

  ~State() { discard(); }

  // Whether lines may still be written.
  bool writing() const { return file.get() >= 0 || (makesNew && !closed); }

  // Drops the new file; the old one is not touched.
  void discard() {
    static_cast<void>(file.close());  // what it held is dropped
    if (!temporary.empty()) fileSystemCalls().unlink(temporary.c_str());
    temporary.clear();
  }

  [[noreturn]] void fail(int errnoValue) {
    discard();
    raiseFromErrno(errnoValue, FileAccess::Write, name);
  }

  // The hidden new file beside the target, readable by its owner only until it is complete.
  // False when the folder does not let the program make a file.
  bool createTemporary() {
    const std::string prefix = folderOf(target) + "/";
    std::string made;
    file = OpenFile(createTemporaryFor(AT_FDCWD, prefix, baseNameOf(target), 0600, made));
    if (file.get() >= 0) {
      temporary = prefix + made;
      return true;
    }
    if (replacesFile && (errno == EACCES || errno == EPERM)) return false;
    if (errno == EEXIST) {
      discard();
      throw ErrorCode(errorCodeFromErrno(EEXIST, FileAccess::Write), name,
                      TemporaryNamesTakenMeaning);
    }
    fail(errno);
  }

  // The replacement keeps the old file's owner and group; false when the program may not
  // give them to a file.
  bool keepOwner() {
    if (old.st_uid == ::geteuid() && old.st_gid == ::getegid()) return true;
    // A file system that gives every file one owner (FAT through FUSE) gave it the new file.
    struct stat made;
    if (fileSystemCalls().fstat(file.get(), &made) == 0 && made.st_uid == old.st_uid &&
        made.st_gid == old.st_gid) {
      return true;
    }
    return fileSystemCalls().fchown(file.get(), old.st_uid, old.st_gid) == 0;
  }

  void openInPlace() {
    // A second name in a shared folder may be another user's way into the file.
    if (sharesNamesInSharedFolder(target, old)) {
      throw ErrorCode(error::PathFileAccessError, name, SharedNamesMeaning);
    }
    // Without blocking, as a pipe put in the file's place since it was looked at must not
    // hold the program; the target itself without following a link, as a link put in its
    // place since would lead the rewrite elsewhere.
    constexpr int Flags = O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;
    file = OpenFile(openRetrying(target.c_str(), Flags, 0));
    if (file.get() < 0) fail(errno);
    if (fileSystemCalls().fstat(file.get(), &opened) != 0) fail(errno);
    if (!linksMayLeadTo(linkOwners, &opened)) {
      discard();
      throw ErrorCode(error::PathFileAccessError, name, ForeignLinkMeaning);
    }
    if (!S_ISREG(opened.st_mode)) {
      discard();
      throw ErrorCode(error::PathFileAccessError, name);
    }
    // Another user's file put in place of the one looked at since would keep their owner
    // with the user's new content in it.
    if (!mayWriteIntoFile(opened, fileAndOwnerOf(old))) {
      discard();
      throw ErrorCode(error::PathFileAccessError, name, ReplacedWhileSavedMeaning);
    }
    inPlace = true;
  }

  void writeContent() {
    if (const int failure = writeAllRetrying(file.get(), content); failure != 0) fail(failure);
  }

  // Gives the new file its permissions, where the file system keeps any.
  void setMode() {
    if (const int failure = setModeOf(file.get(), mode); failure != 0) fail(failure);
  }

  void replaceByRename() {
    writeContent();
    setMode();
    if (fileSystemCalls().fsync(file.get()) != 0) fail(errno);
    if (const int failure = file.close(); failure != 0) fail(failure);
    if (fileSystemCalls().rename(temporary.c_str(), target.c_str()) != 0) fail(errno);
    temporary.clear();
    // The rename itself made to last: now, or once for all the files of a quit's batch.
    if (const int failure = syncs->syncOrDefer(folderOf(target), name); failure != 0) {
      raiseFromErrno(failure, FileAccess::Write, name);
    }
  }

  // The file itself, through the journal that makes the rewrite all or nothing.
  void rewriteInPlace() {
    try {
      rewriteThroughJournal(file.get(), opened, target, name, content);
    } catch (const ErrorCode&) {
      discard();
      throw;
    }
    // The new content is on disk already; a failing close still tells of a faulty device.
    if (const int failure = file.close(); failure != 0) fail(failure);
  }
};

NumberFileWriter::NumberFileWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}
NumberFileWriter::NumberFileWriter(NumberFileWriter&&) noexcept = default;
NumberFileWriter& NumberFileWriter::operator=(NumberFileWriter&&) noexcept = default;
NumberFileWriter::~NumberFileWriter() = default;

NumberFileWriter NumberFileWriter::open(const std::string& name, VersionKeeper& versions,
                                        FolderSync syncs,
                                        const std::optional<FileAndOwner>& readBefore) {
  auto state = std::make_unique<State>();
  state->versions = &versions;
  state->syncs = syncs;
  const FileSystemCalls& calls = fileSystemCalls();
  state->name = resolveFileName(name, FileAccess::Write);
  {
    FollowedLinks followed = followLinksNoted(state->name);
    state->target = std::move(followed.target);
    state->linkOwners = std::move(followed.linkOwners);
  }
  const bool exists = calls.stat(state->target.c_str(), &state->old) == 0;
  const int missing = errno;
  // Nothing is read or written through a link the rule does not follow.
  if (!linksMayLeadTo(state->linkOwners, exists ? &state->old : nullptr)) {
    throw ErrorCode(error::PathFileAccessError, state->name, ForeignLinkMeaning);
  }
  errno = missing;
  if (exists) {
    // A file without any write bit is the PC's read-only file: refused even for root,
    // who could otherwise replace it. Only a plain file is written.
    if (S_ISDIR(state->old.st_mode)) {
      throw ErrorCode(error::PathFileAccessError, state->name, FolderMeaning);
    }
    if (!S_ISREG(state->old.st_mode) || (state->old.st_mode & 0222) == 0) {
      throw ErrorCode(error::PathFileAccessError, state->name);
    }
    // The rename needs only the folder's permission; the file's own must allow writing.
    if (calls.mayWrite(state->target.c_str()) != 0) {
      raiseFromErrno(errno, FileAccess::Write, state->name);
    }
    // Whichever way it is written, the file keeps its owner: another user's only where it
    // is the file read before.
    if (readBefore && !mayWriteIntoFile(state->old, *readBefore)) {
      throw ErrorCode(error::PathFileAccessError, state->name, ReplacedSinceStartMeaning);
    }
    state->replacesFile = true;
    state->mode = state->old.st_mode & 07777;
  } else if (errno != ENOENT) {
    raiseFromErrno(errno, FileAccess::Write, state->name);
  } else {
    state->mode = newFileMode();
  }
  // A new file by rename would split a file of several names and could not keep an owner
  // the program may not give. Where the folder refuses a new file or the owner cannot be
  // given after all, the file is rewritten in place too.
  // An owner the program may not give may be the one the new file gets anyway: the
  // temporary tells.
  const WriteWay way = state->replacesFile ? chooseWriteWay(state->target, state->old)
                                           : WriteWay::Replace;
  if (way == WriteWay::Refused) {
    throw ErrorCode(error::PathFileAccessError, state->name, SharedNamesMeaning);
  }
  const bool replaceable =
      way == WriteWay::Replace || onlyTheOwnerStandsInTheWay(state->target, state->old);
  if (replaceable && state->createTemporary()) {
    if (!state->replacesFile || state->keepOwner()) return NumberFileWriter(std::move(state));
    state->discard();
  }
  state->openInPlace();
  return NumberFileWriter(std::move(state));
}

NumberFileWriter NumberFileWriter::openNew(const std::string& name) {
  auto state = std::make_unique<State>();
  state->name = name;
  state->makesNew = true;
  return NumberFileWriter(std::move(state));
}

void NumberFileWriter::writeLine(std::span<const std::int16_t> values) {
  if (!state_ || !state_->writing()) throw ErrorCode(error::IllegalFunctionCall);
  appendNumberLine(state_->content, values);
}

void NumberFileWriter::writeLine(std::initializer_list<std::int16_t> values) {
  writeLine(std::span<const std::int16_t>(values.begin(), values.size()));
}

void NumberFileWriter::writeBytes(std::string_view bytes) {
  if (!state_ || !state_->writing()) throw ErrorCode(error::IllegalFunctionCall);
  state_->content += bytes;
}

void NumberFileWriter::keepEarlierVersionNow() {
  if (!state_ || !state_->writing() || state_->makesNew || state_->versionHandled) return;
  state_->versionHandled = true;
  state_->unkept = keepEarlierVersion(*state_->versions, state_->name, state_->target,
                                      state_->content, *state_->syncs);
}

bool NumberFileWriter::close() {
  if (!state_ || !state_->writing()) return true;
  if (state_->makesNew) {
    // No earlier version to keep: the file is made only where there is none.
    state_->closed = true;
    return createNewFile(state_->name, state_->content);
  }
  // The one place every replace and in-place rewrite passes, while the old bytes are whole.
  keepEarlierVersionNow();
  std::optional<std::string> unkept = std::move(state_->unkept);
  if (state_->inPlace) {
    state_->rewriteInPlace();
  } else {
    state_->replaceByRename();
  }
  // Told only of a file that was saved: one that was not keeps its old bytes anyway.
  if (unkept) state_->versions->unkept.push_back(std::move(*unkept));
  return true;
}
