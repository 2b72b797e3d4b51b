// Earlier versions of the files the program replaces. Before new bytes take the place of a
// file that holds other bytes, the old bytes are kept as a version: one plain file, in the
// hidden folder .zozizavi-history beside the file, named by the file's name and the time
// it was kept ("ZARVDAT1.20261221-071248-000123.DAT", in UTC, the extension kept last so
// other tools still know the format). That folder is used only when it is a folder of the
// user's that nobody else may write (it is made 0700); otherwise, or where it cannot take
// the version, the version goes to the user's state folder,
// $XDG_STATE_HOME/zozizavi/history/<the folder's path>. A version is read only when it is
// a plain file of the user's. The newest versions of each name are kept, the oldest
// removed first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/files/folder_syncs.h"

// Whether the writer keeps versions: not at all (for code that only reads or makes files
// of its own), as far as it can (the editor: a version that cannot be kept never stops the
// save), or strictly (a restore: the file is not replaced when its current content cannot
// be kept).
enum class VersionKeeping { Off, BestEffort, Required };

// What one run keeps of the files it replaces and has to tell about it at its end: made
// by the program's main and handed to every writer that may replace a file.
struct VersionKeeper {
  VersionKeeping keeping;
  // The largest file a version is kept of, which the layer above knows: the most the
  // reader takes for the longest record. A larger file is no file the program could read
  // back, and is not held in memory whole.
  std::size_t largestVersion = 0;
  // One line for each file saved whose earlier version could not be kept,
  // "NAME (where: why; ...)".
  std::vector<std::string> unkept;
  // What was found in the places of the versions and left alone, each said once
  // ("ignored .zozizavi-history: it belongs to user 1001").
  std::vector<std::string> leftAlone;
};

// The keeper of a run that keeps no versions (code that only reads, or makes files of its
// own): the one way to say so, given where a writer asks for a keeper like any other.
inline VersionKeeper keepingNoVersions() { return VersionKeeper{VersionKeeping::Off, 0, {}, {}}; }

// A restore's file whose current content cannot be kept as a version; what() says so in
// words, with the file's name.
class VersionNotKept : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How many versions of one name are kept.
int versionLimit();

// The writer's hook, called just before newContent takes the place of the file the program
// knows as name, whose bytes lie at target (the name, or where its links lead). Keeps the
// old bytes as a version when there are old bytes and they differ. With BestEffort a
// failure is handed back as the line for keeper.unkept, which the writer notes only once
// the file is saved; with Required it raises VersionNotKept. The folders of the version
// are flushed as syncs says: now, or with the batch of a quit's save.
[[nodiscard]] std::optional<std::string> keepEarlierVersion(VersionKeeper& keeper,
                                                            const std::string& name,
                                                            const std::string& target,
                                                            std::string_view newContent,
                                                            FolderSync syncs);

// Removes the temporaries that writers of versions killed in an earlier run left half made
// (".NAME.PID.N.tmp" of a process that no longer runs, plain files of the user's), in both
// places of the current folder's versions: for the start, as the workspace folder's own
// are. What it left alone goes to leftAlone.
void removeStaleVersionTemporaries(std::vector<std::string>& leftAlone);

// One of the places of the versions, open, for the versions found in it.
struct VersionFolder;

struct FileVersion {
  std::string name;    // the file it is a version of, as it was named then
  std::string path;    // where the version lies, for messages
  std::int64_t keptAt = 0;  // microseconds since 1970 (UTC)
  std::shared_ptr<const VersionFolder> folder;  // held open while the version is
  std::string file;    // its name in that folder
};

// Every version of the files of the current folder (only those of name, in any letter
// case, when name is not empty), in both places, by name without regard to letter case
// and newest first within a name. A place that is not the user's own is not looked into,
// and said in leftAlone.
std::vector<FileVersion> listVersions(std::vector<std::string>& leftAlone,
                                      std::string_view name = {});

// The versions of the one name (in any letter case, with its folder), newest first.
std::vector<FileVersion> versionsOf(const std::string& name, std::vector<std::string>& leftAlone);

// Removes the oldest versions of name beyond limit, in both places.
void pruneVersions(const std::string& name, int limit, std::vector<std::string>& leftAlone);

// A file's size and, when it is no larger than limit, its whole content: a larger file is
// not read beyond that.
struct VersionSizedBytes {
  std::int64_t size = 0;             // for a file that is no plain file, what was read
  std::optional<std::string> bytes;  // nothing for a larger file
};

// The bytes of a version, opened once without following a link and read only when it is
// a plain file of the user's; otherwise nothing, with why set to the words of leftAloneLine.
// Raises the error code of a read that fails.
std::optional<VersionSizedBytes> readVersion(const FileVersion& version, std::size_t limit,
                                             std::string& why);

// Reads the named file (not only a version) as readVersion does, up to limit, through the
// file-call seam; raises the error code (53 for a missing file) when it cannot be read.
VersionSizedBytes readVersionSizedBytes(const std::string& path, std::size_t limit);
