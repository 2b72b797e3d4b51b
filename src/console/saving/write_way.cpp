/*
 * Judges from a file's link count, owner, group and folder whether a save replaces it by rename,
 * rewrites it in place or is refused. NumberFileWriter::open acts on chooseWriteWay and asks
 * onlyTheOwnerStandsInTheWay whether a temporary file is still worth trying. findWriteRefusal
 * makes the same choice ahead of a save and returns the error instead of throwing it.
 */
#include "console/saving/write_way.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include "console/files/file_name_lookup.h"
#include "console/files/file_paths.h"
#include "console/files/file_system_calls.h"
#include "console/files/own_files.h"
#include "console/journal/rewrite_journal.h"

namespace {

// The effective group is compared first because getgroups may leave it out of its list. If the
// second getgroups call fails, filled is -1, the loop does not run and the answer is false.
bool inOwnGroups(gid_t group) {
  if (group == ::getegid()) return true;
  const int count = ::getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  const int filled = ::getgroups(count, groups.data());
  for (int i = 0; i < filled; ++i) {
    if (groups[static_cast<std::size_t>(i)] == group) return true;
  }
  return false;
}

// Whether a new file of the program's may get the old file's owner and group: its own
// user with one of its groups, or any for the superuser.
bool mayGiveOwner(const struct stat& info) {
  if (::geteuid() == 0) return true;
  return info.st_uid == ::geteuid() && inOwnGroups(info.st_gid);
}

}  // namespace

bool sharesNamesInSharedFolder(const std::string& target, const struct stat& info) {
  if (info.st_nlink <= 1) return false;
  struct stat folder;
  // A folder that cannot be looked at cannot be written either: the rewrite fails there.
  return fileSystemCalls().stat(folderOf(target).c_str(), &folder) == 0 &&
         othersMayWriteFolder(folder);
}

WriteWay chooseWriteWay(const std::string& target, const struct stat& info) {
  const bool folderWritable = fileSystemCalls().mayWrite(folderOf(target).c_str()) == 0;
  if (sharesNamesInSharedFolder(target, info)) {
    // A rename detaches the target from its other names, which keep the old bytes, so it needs
    // both the owner and the folder.
    return mayGiveOwner(info) && folderWritable ? WriteWay::Replace : WriteWay::Refused;
  }
  // Outside such a folder, a file with st_nlink 2 is rewritten in place so that both names still
  // show the same content.
  if (info.st_nlink > 1 || !mayGiveOwner(info)) return WriteWay::InPlace;
  if (!folderWritable) return WriteWay::InPlace;
  return WriteWay::Replace;
}

// chooseWriteWay answers InPlace for such a file, yet a new file may get the right owner from the
// file system itself; open finds out through keepOwner.
bool onlyTheOwnerStandsInTheWay(const std::string& target, const struct stat& info) {
  return info.st_nlink <= 1 && !mayGiveOwner(info) &&
         fileSystemCalls().mayWrite(folderOf(target).c_str()) == 0;
}

std::optional<ErrorCode> findWriteRefusal(const std::string& name) {
  // Holds the name as given until resolveFileName returns, so the catch can name the file if that
  // call throws.
  std::string resolved = name;
  try {
    resolved = resolveFileName(name, FileAccess::Write);
    const std::string target = followLinks(resolved);
    const FileSystemCalls& calls = fileSystemCalls();
    struct stat info;
    if (calls.stat(target.c_str(), &info) != 0) {
      if (errno != ENOENT) return ErrorCode(errorCodeFromErrno(errno, FileAccess::Write), resolved);
      // A new file is made beside where it goes.
      if (calls.mayWrite(folderOf(target).c_str()) != 0) {
        return ErrorCode(errorCodeFromErrno(errno, FileAccess::Write), resolved);
      }
      return std::nullopt;
    }
    if (S_ISDIR(info.st_mode)) return ErrorCode(error::PathFileAccessError, resolved, FolderMeaning);
    if (!S_ISREG(info.st_mode) || (info.st_mode & 0222) == 0) {
      return ErrorCode(error::PathFileAccessError, resolved);
    }
    if (calls.mayWrite(target.c_str()) != 0) {
      return ErrorCode(errorCodeFromErrno(errno, FileAccess::Write), resolved);
    }
    const WriteWay way = chooseWriteWay(target, info);
    if (way == WriteWay::Refused) {
      return ErrorCode(error::PathFileAccessError, resolved, SharedNamesMeaning);
    }
    // Only this way goes through the journal, so its place matters only here.
    if (way == WriteWay::InPlace) {
      if (const int failure = journalPlaceRefusal(target); failure != 0) {
        return ErrorCode(errorCodeFromErrno(failure, FileAccess::Write), resolved);
      }
    }
  } catch (const ErrorCode& failure) {
    return ErrorCode(failure.code(), resolved, failure.meaning());
  }
  return std::nullopt;
}
