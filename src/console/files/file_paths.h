// Paths of the data files: the folder and the last part of a path, and the file a name
// stands for once symbolic links are followed.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "console/files/open_file.h"

// "." for a name without a folder, "/" for a file of the root folder.
std::string folderOf(const std::string& path);
std::string baseNameOf(const std::string& path);

// The file a name stands for once symbolic links are followed (through the file-call
// seam), so that replacing a link replaces the file it points to. A link to nowhere gives
// the name it points to. Error 76 for a loop of links; error 75 (ForeignLinkMeaning) for a
// link that may not be followed (mayFollowLink): nothing is read or written through it.
std::string followLinks(std::string path);

// The links followed from a name to its file, without the check: the file, and the owner of
// every link on the way (none for a name that is no link).
struct FollowedLinks {
  std::string target;
  std::vector<uid_t> linkOwners;
};
FollowedLinks followLinksNoted(std::string path);

// Whether every link on the way may be followed to a file of that owner (nothing for a
// link to nowhere): mayFollowLink for each.
bool linksMayLeadTo(const std::vector<uid_t>& linkOwners, const struct stat* target);

// Opens the named file as open(2) with flags would, following a link only by the rule: the
// file itself is opened without following one and judged by its fstat (in info), so a link
// put in its place after the check leads nowhere. -1 with errno when the open fails; error
// 75 (ForeignLinkMeaning) raised with name for a link that may not be followed, error 53
// (DanglingLinkMeaning) for a link of the user's that points to nothing.
[[nodiscard]] int openFollowingTrustedLinks(const std::string& name, int flags, struct stat& info);

// How a data file is opened to be read: without blocking, as a pipe put in the file's place
// must not hold the program up.
constexpr int ReadWithoutBlocking = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

// The named file opened to read (ReadWithoutBlocking) by openFollowingTrustedLinks, for a
// look that gives up quietly: a closed OpenFile on any failure, a link refused included.
OpenFile openToLookInto(const std::string& name, struct stat& info);

// The user's state folder: $XDG_STATE_HOME, else ~/.local/state; empty when neither is
// known (an absolute path is required, as the base directory rules ask).
std::string userStateHome();
// The program's folder in it ($XDG_STATE_HOME/zozizavi): where a journal goes that cannot
// lie beside its file, and the versions of a folder that cannot keep its own; empty where
// the user's state folder is not known.
std::string programStateFolder();

// The path from the root folder: a relative one is taken from the current folder.
std::string absolutePathOf(const std::string& path);
