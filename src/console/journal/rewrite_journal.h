// The journal that makes a rewrite of a file in place all or nothing: before the file is
// touched its whole new content goes to a journal file, flushed to disk, beside the file
// where its folder allows, else in the user's state folder ($XDG_STATE_HOME/zozizavi, by
// default ~/.local/state/zozizavi), named by the file's device and inode. Then the file is
// rewritten and flushed, and the journal removed. Whatever stops the program between, the
// next start finds the journal and completes the rewrite before the file is read.
//
// A folder may be shared with other users, so a journal found there is used only when it is
// the user's own plain file that nobody else may write, names its file inside its own
// folder, is the journal of that very file (its device and inode) and holds its checksum.
// Another member's journal is completed only where its owner could have written the file
// anyway. Anything else is left alone and named.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/files/file_name_lookup.h"

// Rewrites the open plain file fd (info from its fstat, target its path) to content, with
// the ending signals (SIGTERM, SIGHUP, SIGINT, SIGQUIT) held back until it is done. No more
// of the old file than the new content covers is read into memory. On failure the old bytes
// are put back and the error code is raised with name; where no journal can be written
// anywhere the file is not touched at all. A file of another user under the journal's name
// beside the file never stops the rewrite: the journal goes to the state folder then.
void rewriteThroughJournal(int fd, const struct stat& info, const std::string& target,
                           const std::string& name, std::string_view content);

// Why no journal could be written for the file target (an errno value), or 0 when one could:
// found out without writing anything.
[[nodiscard]] int journalPlaceRefusal(const std::string& target);

// One journal the start found: a rewrite it completed or failed to, or a file under a
// journal's name it left alone.
struct RecoveredRewrite {
  std::string file;       // the file's name as the user knows it; the journal's when left alone
  int errorCode = 0;      // 0 when it was completed; else why it could not be (it stays for later)
  std::string leftAlone;  // why the journal was not used ("it belongs to user 1001"), or empty
  long halfSavedBy = -1;  // the user whose cut-short save left the file half saved, not
                          // completed as their journal is not this user's to trust
};

// Completes the rewrites that programs no longer running left half done, for the data
// files names (in the current folder, found in any letter case and through links) and for
// any other file of the current folder: call it at start, before any of them is read. A
// journal of a running program is left alone, one that was never written whole is dropped
// (its file was not touched). Returns one entry per file it finished or failed to, and per
// journal it left alone. The current folder is read once, whatever the number of names.
[[nodiscard]] std::vector<RecoveredRewrite> recoverInterruptedRewrites(const std::vector<std::string>& names);
// The same with the current folder's names as read already (a start reads them once).
[[nodiscard]] std::vector<RecoveredRewrite> recoverInterruptedRewrites(const std::vector<std::string>& names,
                                                         const FolderNameIndex& folder);

// The same for the files names alone: the journals of no other file are looked at.
[[nodiscard]] std::vector<RecoveredRewrite> recoverInterruptedRewritesOf(const std::vector<std::string>& names);

// The one line that tells the user of it: "ZARVDAT1.DAT: the save that was cut short has
// been completed", or why it could not be, or "ignored .zozizavi-journal.64768.1234: it
// belongs to user 1001", or "ZARVDAT1.DAT is half saved: ...". Names are shown with their control bytes escaped.
std::string recoveryLine(const RecoveredRewrite& recovered);
