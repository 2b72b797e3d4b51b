// Files that are made new and never take the place of another, as a new workspace is made:
// each is written whole under a hidden name first and appears under its own name only if
// no file of that name (in any letter case) is there, in one step that two runs at once
// cannot both win.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The entry of the current folder that stands for name: the name itself or one that
// differs only in letter case. A link that points nowhere counts too.
std::optional<std::string> findEntryIgnoringCase(const std::string& name);

// Gives the complete file written under the hidden name `written` the name `name`, unless
// a file of that name is there already; `written` is gone afterwards either way. Without
// hard links it is renamed without replacing; where that is missing too the file is made
// under its name and then written, so that a kill between leaves it empty. True when
// the file was made. Raises the error code when the file system refuses.
[[nodiscard]] bool placeNewFile(const std::string& written, const std::string& name);

// Removes an empty plain file of the name (in any letter case): what a run killed between
// making a file and writing it leaves where the file system has neither hard links nor a
// rename that never replaces. No program can read it, so it counts as missing.
void removeEmptyLeftover(const std::string& name);

// Writes content as a new file name the same way; false when a file of that name exists.
[[nodiscard]] bool createNewFile(const std::string& name, std::string_view content);
