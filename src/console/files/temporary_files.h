// The hidden temporaries under which new data files are written (".NAME.PID.N.tmp"), and
// their clean-up at start when a writer was killed before it could remove its own.
#pragma once

#include <sys/types.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

// The names of the files the program writes, as the layer above lists them: a name that
// ends in one of the endings or is one of the whole names, in any letter case. Only the
// temporaries of such names are the program's to remove.
struct WrittenFileNames {
  std::span<const std::string_view> endings;
  std::span<const std::string_view> wholeNames;

  bool holds(std::string_view name) const;
};

// A hidden name ".NAME.PID.N.tmp" under which a new NAME is written, N a random number that
// nobody can guess beforehand (the process number is visible to all); removeStaleTemporaries
// knows files by the pattern.
std::string temporaryNameFor(const std::string& name);

// Creates a new temporary for NAME exclusively (never over a file or through a link that is
// there), relative to the open folder folderFd (or AT_FDCWD), its path prefix + the hidden
// name, readable and writable as mode allows; another random name is tried while one is
// taken. The descriptor, with the name made in made; -1 with errno when it cannot, EEXIST
// only after TemporaryTries names were all taken.
inline constexpr int TemporaryTries = 100;
[[nodiscard]] int createTemporaryFor(int folderFd, const std::string& prefix, const std::string& name,
                       mode_t mode, std::string& made);

// The process number in a name of the temporary pattern, whatever its NAME, or 0 for a name
// of another shape: for a folder that holds nothing but the program's own files.
long temporaryWriter(std::string_view name);

// Whether the process that wrote a temporary no longer runs, so that it was left for good.
bool writerHasEnded(long writer);

// Removes the temporaries (".NAME.PID.N.tmp" for a NAME among written) that writers of
// processes that no longer run left in the current folder when they were killed, and
// those beside the files that links of the folder point to; returns how many. Only plain
// files of the user's are removed, found relative to their folder without following a
// link: one of another user's (a shared folder) is left alone and said in leftAlone.
int removeStaleTemporaries(const WrittenFileNames& written, std::vector<std::string>& leftAlone);
// The same with the current folder's names as read already (a start reads them once).
int removeStaleTemporaries(const WrittenFileNames& written, const std::vector<std::string>& names,
                           std::vector<std::string>& leftAlone);
