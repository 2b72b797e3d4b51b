// Whether a file or folder that the programs find by themselves (a version, the folder of
// the versions, a temporary to remove) is the user's own to act on. A folder may be shared
// with other users (a group folder, setgid and sticky), and what another user puts there
// must never lead the program to read, write or remove a file of the user's for them:
// only a plain file of the user who runs the program, or a folder of the user's that nobody
// else may write, is trusted. (A file of the user's that the group may write is still the
// user's to read or remove: it lies in such a folder, or is one of the user's own making.)
// The reasons are words for the one line that says what was left alone.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

#include "console/files/file_and_owner.h"

// Why the program leaves a file alone, from what fstat (or an lstat) says of it once found;
// empty for a plain file of its user.
std::string distrustOfFile(const struct stat& info);

// The same for a folder, which neither its group nor others may write either.
std::string distrustOfFolder(const struct stat& info);

// The same for a file the program acts on by what it says (a journal it would apply):
// neither its group nor others may write it either, or it could say anything.
std::string distrustOfFileToApply(const struct stat& info);

// Whether a symbolic link of linkOwner may be followed to a file of targetOwner (nothing
// for a link to nowhere or a file out of reach): only a link of the user's own, or one whose
// owner owns what it points to, as the kernel's rule for links in shared folders reasons.
// Another user's link to a file of the user's would make the program read or write that
// file for them. Every program follows a link only by this rule.
bool mayFollowLink(uid_t linkOwner, const struct stat* target);

// Whether a save may put the user's new content into the existing file info says (the
// file, after its links), which keeps its owner: a file of the user's own always; another
// user's only where it is the very file the save read or checked before (expected), when
// it knows one. In a folder others may write, another user may take away a file of the
// user's and put a file of their own under its name: written into, that file would hand
// them what the user meant for their own file alone. Only the quit knows what it read
// (the workspace at start); SAVE and EXPORT check the file they open against the one they
// looked at a moment before.
bool mayWriteIntoFile(const struct stat& info, const FileAndOwner& expected);

// Whether the folder (info from stat) is one where others may make or replace names: a
// folder of another user's, or one its group or others may write.
bool othersMayWriteFolder(const struct stat& info);

// Why the folders of path below base (a folder the program makes its own folders in, such
// as the state folder's) are not to be trusted: the first of them that is there and is a
// link, no folder, another user's or one others may write, in words with its path; empty
// where each part there is the user's own. Where base is shared, another user could put
// their folder or a link in one part's place.
std::string distrustOfPartsBelow(const std::string& base, const std::string& path);

// Why an open without following links (O_NOFOLLOW) failed with errnoValue, in words:
// "it is a symbolic link" for ELOOP, else the system's text.
std::string distrustOfOpenFailure(int errnoValue);

// The line that says what was left alone: "ignored NAME: WHY", the name escaped for a
// terminal.
std::string leftAloneLine(const std::string& name, const std::string& why);

// Adds line to lines unless it was the last one added; linesToTell says each line once.
void noteOnce(std::vector<std::string>& lines, std::string line);

// The lines to tell, in the order met: each once, and of more than FloodLines lines that
// leave things alone for one reason ("ignored NAME: WHY" of one WHY) the first, then one line
// with the count of the rest ("ignored 99999 more for the same reason: WHY"). Linear in the
// number of lines, so that a folder of planted names neither slows a start nor floods the
// terminal.
inline constexpr std::size_t FloodLines = 3;
std::vector<std::string> linesToTell(const std::vector<std::string>& lines);
