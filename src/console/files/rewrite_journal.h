// The journal that makes a rewrite of a file in place all or nothing: before the file is
// touched its whole new content goes to a journal file, flushed to disk, beside the file
// where its folder allows, else in the user's state folder ($XDG_STATE_HOME/zozizavi, by
// default ~/.local/state/zozizavi), named by the file's device and inode. Then the file is
// rewritten and flushed, and the journal removed. Whatever stops the program between, the
// next start finds the journal and completes the rewrite before the file is read.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

// Rewrites the open plain file fd (info from its fstat, target its path) to content, with
// the ending signals (SIGTERM, SIGHUP, SIGINT, SIGQUIT) held back until it is done. No more
// of the old file than the new content covers is read into memory. On failure the old bytes
// are put back and the error code is raised with name; where no journal can be written
// anywhere the file is not touched at all.
void rewriteThroughJournal(int fd, const struct stat& info, const std::string& target,
                           const std::string& name, std::string_view content);

// Why no journal could be written for the file target (an errno value), or 0 when one could:
// found out without writing anything.
int journalPlaceRefusal(const std::string& target);

// One rewrite that a killed program had left half done.
struct RecoveredRewrite {
  std::string file;   // the file's name as the user knows it
  int errorCode = 0;  // 0 when it was completed; else why it could not be (it stays for later)
};

// Completes the rewrites that programs no longer running left half done, for the data
// files names (in the current folder, found in any letter case and through links) and for
// any other file of the current folder: call it at start, before any of them is read. A
// journal of a running program is left alone, one that was never written whole is dropped
// (its file was not touched). Returns one entry per file it finished or failed to.
std::vector<RecoveredRewrite> recoverInterruptedRewrites(const std::vector<std::string>& names);

// The one line that tells the user of it: "ZARVDAT1.DAT: the save that was cut short has
// been completed", or why it could not be.
std::string recoveryLine(const RecoveredRewrite& recovered);
