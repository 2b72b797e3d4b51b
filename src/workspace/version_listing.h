// The earlier versions of a workspace's files as zozizavi-history shows them: each version
// opened once (without following a link, and read only when it is a plain file of the
// user's), each file as it is now read once for all its versions, and for every version
// what differs from the file now.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/files/file_history.h"

// A version as read for showing or putting back.
struct ShownVersion {
  FileVersion version;
  VersionSizedBytes bytes;  // up to the largest record
  std::string unreadable;   // the error of a read that failed: "cannot be read (error 57, ...)"
};

// The versions of the current folder's files that may be read (only those of name, in any
// letter case, when name is not empty), by name and newest first; what was found and is
// not the user's own goes to leftAlone instead.
std::vector<ShownVersion> versionsToShow(std::string_view name, std::vector<std::string>& leftAlone);

struct ListedVersion {
  std::int64_t keptAt = 0;
  std::string difference;  // "12 cells differ", "the same bytes as the file", ...
};

struct ListedFile {
  std::string name;  // as it is on disk now, else as the versions have it
  std::vector<ListedVersion> versions;  // newest first
};

// For each file, its versions with what differs from the file as it is now.
std::vector<ListedFile> describeVersions(const std::vector<ShownVersion>& versions);

// The name of the file now: as it is on disk when it is there, else as given.
std::string currentFileName(const std::string& name);
