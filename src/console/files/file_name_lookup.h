// Names of the current folder found without regard to letter case: a data file typed
// "robot.zrv" is the ROBOT.ZRV on disk.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/text/error_code.h"

// Where a data file of this name is on disk: the name itself when it exists, otherwise
// a file of the current folder whose name differs only in letter case, otherwise the
// name as given. A folder that cannot be read raises its error (57 for a device error),
// mapped as for the access.
std::string resolveFileName(const std::string& name, FileAccess access = FileAccess::Read);

// Whether anything of this name is in the current folder, in any letter case. Only a name
// plainly not there is missing: a folder or a status that cannot be read raises its error,
// mapped as for the access, so that nothing is taken for missing on a guess.
bool nameIsTaken(const std::string& name, FileAccess access);

// Every name of the current folder, read through the file-call seam. A failing read of the
// folder raises its error, mapped as for the access: a name guessed from half a listing
// could be the wrong file.
std::vector<std::string> currentFolderNames(FileAccess access);

// The names of the current folder read once, to find several names in any letter case
// without reading the folder again for each. A start asks for a handful of names: one pass
// over the names per name not on disk as typed costs less than building a table of them.
struct FolderNameIndex {
  std::vector<std::string> names;
};

// Reads the current folder into an index; a failing read raises as currentFolderNames does.
FolderNameIndex indexCurrentFolder(FileAccess access);

// Where a data file of this name is, as resolveFileName finds it, from the index.
std::string resolveFileName(const std::string& name, const FolderNameIndex& index);
