// Earlier versions of the files the program replaces. Before new bytes take the place of a
// file that holds other bytes, the old bytes are kept as a version: one plain file, in the
// hidden folder .zozizavi-history beside the file, named by the file's name and the time
// it was kept ("ZARVDAT1.20261221-071248-000123.DAT", in UTC, the extension kept last so
// other tools still know the format). Where that folder cannot take it, the version goes
// to the user's state folder, $XDG_STATE_HOME/zozizavi/history/<the folder's path>. The
// newest versions of each name are kept, the oldest removed first.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Whether the writer keeps versions: not at all (the default, for code that only reads or
// makes files of its own), as far as it can (the editor: a version that cannot be kept
// never stops the save), or strictly (a restore: the file is not replaced when its
// current content cannot be kept).
enum class VersionKeeping { Off, BestEffort, Required };
void setVersionKeeping(VersionKeeping keeping);

// How many versions of one name are kept.
int versionLimit();

// The writer's hook, called just before newContent takes the place of the file the program
// knows as name, whose bytes lie at target (the name, or where its links lead). Keeps the
// old bytes as a version when there are old bytes and they differ. With BestEffort a
// failure is handed back as the line for unkeptVersions, "NAME (where: why; ...)", which
// the writer notes only once the file is saved; with Required it raises its error code.
std::optional<std::string> keepEarlierVersion(const std::string& name, const std::string& target,
                                              std::string_view newContent);

// Notes a line of keepEarlierVersion's for a file that was saved without it.
void noteUnkeptVersion(std::string line);

// One line for each file saved so far whose earlier version could not be kept.
const std::vector<std::string>& unkeptVersions();

// Removes the temporaries that writers of versions killed in an earlier run left half made
// (".NAME.PID.N.tmp" of a process that no longer runs), in both places of the current
// folder's versions: for the start, as the workspace folder's own are.
void removeStaleVersionTemporaries();

struct FileVersion {
  std::string name;    // the file it is a version of, as it was named then
  std::string path;    // where the version lies
  std::int64_t keptAt = 0;  // microseconds since 1970 (UTC)
};

// Every version of the files of the current folder, in both places, by name (without
// regard to letter case) and newest first within a name.
std::vector<FileVersion> listVersions();

// The versions of the one name (in any letter case), newest first.
std::vector<FileVersion> versionsOf(const std::string& name);

// Removes the oldest versions of name beyond limit, in both places.
void pruneVersions(const std::string& name, int limit);

// The whole content of a file, through the file-call seam; raises the error code (53 for a
// missing file) when it cannot be read.
std::string readFileBytes(const std::string& path);

// A file's size and, when it is no larger than a version can be (the most the reader takes
// for the longest record), its whole content: a larger file is not read beyond that.
struct VersionSizedBytes {
  std::int64_t size = 0;             // for a file that is no plain file, what was read
  std::optional<std::string> bytes;  // nothing for a larger file
};

// Reads as readFileBytes does, up to the size of the largest version.
VersionSizedBytes readVersionSizedBytes(const std::string& path);
