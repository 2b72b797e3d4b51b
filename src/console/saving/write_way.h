// How the writer puts a new content in place of an existing data file, decided from the
// file and its folder alone, without writing anything: the writer follows it, and the
// start-up check uses it to tell whether a quit could save every workspace file.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

#include "console/text/error_code.h"

enum class WriteWay {
  Replace,  // a new file under a hidden name, then renamed over the old one
  InPlace,  // the file itself is rewritten, through a journal
  Refused,  // neither: a file of several names in a shared folder that cannot be replaced
};

// For an existing plain file target (info from stat): a rename would split a file of
// several names, could not keep an owner the program may not give, and needs a folder it
// may write; otherwise the file is replaced. In a folder others may write, a second name
// may be another user's link to a file of the user's, which a rewrite in place would write
// into: such a file is replaced where it can be, else refused (SharedNamesMeaning).
WriteWay chooseWriteWay(const std::string& target, const struct stat& info);

// Whether the file is rewritten in place only for its owner, which a new file of the
// program's could not be given: a replace still keeps it where the file system gives every
// file that owner (FAT through FUSE), which a new temporary shows.
bool onlyTheOwnerStandsInTheWay(const std::string& target, const struct stat& info);

// Whether a file of several names lies in a folder others may write: it must never be
// rewritten in place.
bool sharesNamesInSharedFolder(const std::string& target, const struct stat& info);

// Whether a write of the data file name (resolved and followed as the writer does) would
// be refused, found out without writing anything: the code the writer would raise, with
// the file, or nothing when it could be written.
[[nodiscard]] std::optional<ErrorCode> findWriteRefusal(const std::string& name);
