// One listing of each folder for journals, none of the files themselves: a folder without
// any journal holds none of the file's either, whatever its device and inode.
#include "console/journal/journal_lookout.h"

#include <dirent.h>

#include <cerrno>
#include <map>

#include "console/files/file_paths.h"
#include "console/files/file_system_calls.h"
#include "console/journal/journal_format.h"

namespace {

// Whether the folder holds a journal; a folder that cannot be listed may.
bool holdsJournal(const std::string& folder) {
  DIR* listing = fileSystemCalls().opendir(folder.c_str());
  if (listing == nullptr) return errno != ENOENT;
  bool found = false;
  while (const dirent* entry = fileSystemCalls().readdir(listing)) {
    if (identityInJournalName(entry->d_name)) found = true;
  }
  if (errno != 0) found = true;
  fileSystemCalls().closedir(listing);
  return found;
}

// Each folder once a run, known by its absolute path: the same relative path names another
// folder once the program has changed its current one.
bool folderHoldsJournal(const std::string& folder) {
  static std::map<std::string, bool> known;
  const auto [place, isNew] = known.try_emplace(absolutePathOf(folder), false);
  if (isNew) place->second = holdsJournal(folder);
  return place->second;
}

}  // namespace

bool mayHaveInterruptedRewrite(const std::string& name) {
  // A link's target may lie in any folder: only a full look tells.
  char target[1];
  if (fileSystemCalls().readlink(name.c_str(), target, sizeof target) >= 0 || errno != EINVAL) {
    return true;
  }
  const std::string state = programStateFolder();
  return folderHoldsJournal(folderOf(name)) || (!state.empty() && folderHoldsJournal(state));
}
