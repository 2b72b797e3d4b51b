// Keeping, finding and pruning the earlier versions of replaced files. A version is
// written as the data files are: under a hidden temporary name in the history folder,
// flushed, then renamed to its own name (never over another), so a version is there whole
// or not at all. Every file of the versions is reached through the open folder of its
// place, without following a link.
#include "console/files/file_history.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <utility>

#include "console/files/file_paths.h"
#include "console/files/file_steps.h"
#include "console/files/file_system_calls.h"
#include "console/files/open_file.h"
#include "console/files/own_files.h"
#include "console/files/folder_syncs.h"
#include "console/files/number_file_reader.h"
#include "console/files/temporary_files.h"
#include "console/files/working_folder.h"
#include "console/text/ascii_case.h"
#include "console/text/error_code.h"
#include "console/text/escaped_text.h"

#ifndef ZOZIZAVI_HISTORY_LIMIT
#define ZOZIZAVI_HISTORY_LIMIT 50
#endif

namespace {

constexpr const char* HistoryFolderName = ".zozizavi-history";
// ".YYYYMMDD-HHMMSS-uuuuuu": the time a version was kept, in UTC, to the microsecond.
constexpr std::size_t StampLength = 23;

std::string joined(const std::string& folder, const std::string& name) {
  return folder == "." ? name : folder + "/" + name;
}

// The folder's absolute path as one file name: "/" as "%2F" and "%" as "%25", so that two
// folders never share one; a path too long for a name is cut and ends in its checksum.
std::string folderKey(const std::string& absolute) {
  std::string key;
  for (const char c : absolute) {
    if (c == '/') {
      key += "%2F";
    } else if (c == '%') {
      key += "%25";
    } else {
      key += c;
    }
  }
  constexpr std::size_t MaxKey = 200;
  if (key.size() <= MaxKey) return key;
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a: the same on every build
  for (const char c : absolute) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  }
  char tail[24];
  std::snprintf(tail, sizeof tail, "-%016llx", static_cast<unsigned long long>(hash));
  return key.substr(0, MaxKey - 17) + tail;
}

// The two places of the versions of files in folder: the hidden folder beside them, then
// the state folder (empty when there is none).
struct HistoryPlaces {
  std::string beside;
  std::string state;
};

HistoryPlaces placesFor(const std::string& folder) {
  HistoryPlaces places{joined(folder, HistoryFolderName), {}};
  const std::string state = programStateFolder();
  std::string absolute = folder;
  if (absolute.empty() || absolute.front() != '/') {
    const std::string current = currentFolderAbsolute();
    if (current.empty()) return places;
    absolute = folder == "." ? current : current + "/" + folder;
  }
  if (!state.empty()) places.state = state + "/history/" + folderKey(absolute);
  return places;
}

std::int64_t nowMicroseconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

std::string stampText(std::int64_t microseconds) {
  const time_t seconds = static_cast<time_t>(microseconds / 1000000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[96];
  std::snprintf(text, sizeof text, ".%04d%02d%02d-%02d%02d%02d-%06lld", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                static_cast<long long>(microseconds % 1000000));
  return text;
}

bool digitsAt(std::string_view text, std::size_t from, std::size_t count) {
  if (from + count > text.size()) return false;
  for (std::size_t i = from; i < from + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

bool isStampAt(std::string_view text, std::size_t at) {
  return at + StampLength <= text.size() && text[at] == '.' && digitsAt(text, at + 1, 8) &&
         text[at + 9] == '-' && digitsAt(text, at + 10, 6) && text[at + 16] == '-' &&
         digitsAt(text, at + 17, 6) &&
         (at + StampLength == text.size() || text[at + StampLength] == '.');
}

int numberAt(std::string_view text, std::size_t from, std::size_t count) {
  return std::atoi(std::string(text.substr(from, count)).c_str());
}

// The version file of name kept at the time: the stamp before the extension.
std::string versionFileName(const std::string& name, std::int64_t keptAt) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return name + stampText(keptAt);
  return name.substr(0, dot) + stampText(keptAt) + name.substr(dot);
}

// The name and time of a version file; nothing for any other file.
std::optional<FileVersion> parseVersionFile(std::string_view file) {
  if (file.empty() || file.front() == '.') return std::nullopt;
  for (std::size_t at = file.size() >= StampLength ? file.size() - StampLength + 1 : 0;
       at-- > 0;) {
    if (!isStampAt(file, at)) continue;
    std::tm utc{};
    utc.tm_year = numberAt(file, at + 1, 4) - 1900;
    utc.tm_mon = numberAt(file, at + 5, 2) - 1;
    utc.tm_mday = numberAt(file, at + 7, 2);
    utc.tm_hour = numberAt(file, at + 10, 2);
    utc.tm_min = numberAt(file, at + 12, 2);
    utc.tm_sec = numberAt(file, at + 14, 2);
    FileVersion version;
    version.name = std::string(file.substr(0, at)) + std::string(file.substr(at + StampLength));
    version.file = std::string(file);
    version.keptAt = static_cast<std::int64_t>(timegm(&utc)) * 1000000 +
                     numberAt(file, at + 17, 6);
    return version;
  }
  return std::nullopt;
}

// The last moment a stamp can name: its year has four digits.
constexpr std::int64_t LatestStamp = 253402300799LL * 1000000 + 999999;  // 9999-12-31 23:59:59

void sortNewestFirst(std::vector<FileVersion>& versions) {
  std::stable_sort(versions.begin(), versions.end(),
                   [](const FileVersion& a, const FileVersion& b) { return a.keptAt > b.keptAt; });
}

}  // namespace

struct VersionFolder {
  OpenFile held;  // open while a version found in it is
  int fd;         // held's, for the calls relative to the folder
  std::string path;

  VersionFolder(int folderFd, std::string folderPath)
      : held(folderFd), fd(folderFd), path(std::move(folderPath)) {}
};

namespace {

// A place of the versions as it was found: open, not there or failing (failure), or not
// the user's own (distrust, in words).
struct PlaceOpening {
  std::shared_ptr<VersionFolder> folder;
  int failure = 0;
  std::string distrust;
};

// Makes the folder and those above it that are missing; the errno of the failure, or 0.
int makeFolders(const std::string& folder, mode_t mode, FolderSync syncs) {
  struct stat info;
  if (fileSystemCalls().stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
  const std::string parent = folderOf(folder);
  if (parent != folder && parent != "." && parent != "/") {
    if (const int failure = makeFolders(parent, mode, syncs); failure != 0) return failure;
  }
  if (fileSystemCalls().mkdir(folder.c_str(), mode) != 0) return errno == EEXIST ? 0 : errno;
  // The new folder's own name lasts with its parent.
  static_cast<void>(syncs.syncOrDefer(parent, {}));
  return 0;
}

// Opens a place of the versions without following a link put in its place, and makes it
// (private to the user, its name made last as makeMissing says) when it is missing and
// makeMissing is given; a place only read is never made. A folder of the user's that
// an earlier version of the program made with the umask's bits loses the group's and
// others' write permission first.
PlaceOpening openPlace(const std::string& path, std::optional<FolderSync> makeMissing) {
  PlaceOpening opening;
  if (path.empty()) return opening;
  // In the state folder every part on the way is checked, not only the last: a shared
  // $XDG_STATE_HOME could hold another user's folder or link on the way.
  if (const std::string home = userStateHome(); !home.empty()) {
    opening.distrust = distrustOfPartsBelow(home, path);
    if (!opening.distrust.empty()) return opening;
  }
  const FileSystemCalls& calls = fileSystemCalls();
  constexpr int Flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
  OpenFile folder(openRetrying(path.c_str(), Flags, 0));
  if (folder.get() < 0 && errno == ENOENT && makeMissing) {
    if (const int failure = makeFolders(path, 0700, *makeMissing); failure != 0) {
      opening.failure = failure;
      return opening;
    }
    folder = OpenFile(openRetrying(path.c_str(), Flags, 0));
  }
  const int fd = folder.get();
  if (fd < 0) {
    opening.failure = errno;
    // A link or a file in the folder's place: named, as what the user did not make.
    struct stat info;
    if ((errno == ELOOP || errno == ENOTDIR) && calls.lstat(path.c_str(), &info) == 0 &&
        !S_ISDIR(info.st_mode)) {
      opening.distrust = distrustOfFolder(info);
    }
    return opening;
  }
  struct stat info;
  if (calls.fstat(fd, &info) != 0) {
    opening.failure = errno;
    return opening;
  }
  if (info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) != 0 &&
      setModeOf(fd, info.st_mode & 0755) == 0) {
    calls.fstat(fd, &info);
  }
  opening.distrust = distrustOfFolder(info);
  if (!opening.distrust.empty()) return opening;
  opening.folder = std::make_shared<VersionFolder>(folder.release(), path);
  return opening;
}

// The names in an open place; none when it cannot be read.
std::vector<std::string> folderNames(const VersionFolder& place) {
  const FileSystemCalls& calls = fileSystemCalls();
  std::vector<std::string> names;
  // A listing of its own, which takes over a descriptor of its own.
  OpenFile listed(calls.openat(place.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (listed.get() < 0) return names;
  DIR* entries = calls.fdopendir(listed.get());
  if (entries == nullptr) return names;
  static_cast<void>(listed.release());  // the listing closes it
  while (const dirent* entry = calls.readdir(entries)) names.emplace_back(entry->d_name);
  calls.closedir(entries);
  return names;
}

// Whether the version is a plain file of the user's, found without following a link: only
// such a version counts towards the number kept and is ever removed, whatever else another
// user put in the folder.
bool isOwnVersion(const FileVersion& version) {
  struct stat info;
  return fileSystemCalls().fstatat(version.folder->fd, version.file.c_str(), &info,
                                   AT_SYMLINK_NOFOLLOW) == 0 &&
         distrustOfFile(info).empty();
}

void keepOwnVersionsOnly(std::vector<FileVersion>& versions) {
  std::erase_if(versions, [](const FileVersion& version) { return !isOwnVersion(version); });
}

void addVersionsIn(const std::shared_ptr<VersionFolder>& place, std::string_view name,
                   std::vector<FileVersion>& versions) {
  if (!place) return;
  for (const std::string& file : folderNames(*place)) {
    std::optional<FileVersion> version = parseVersionFile(file);
    if (!version || (!name.empty() && !equalIgnoringCase(version->name, name))) continue;
    version->path = place->path + "/" + file;
    version->folder = place;
    versions.push_back(std::move(*version));
  }
}

// The place as it is, to look into: nothing when it is missing, and nothing with a word in
// leftAlone when it is not the user's own.
std::shared_ptr<VersionFolder> placeToRead(const std::string& path,
                                           std::vector<std::string>& leftAlone) {
  PlaceOpening opening = openPlace(path, std::nullopt);
  if (!opening.distrust.empty()) noteOnce(leftAlone, leftAloneLine(path, opening.distrust));
  return opening.folder;
}

std::vector<FileVersion> versionsIn(const std::string& folder, std::string_view name,
                                    std::vector<std::string>& leftAlone) {
  const HistoryPlaces places = placesFor(folder);
  std::vector<FileVersion> versions;
  addVersionsIn(placeToRead(places.beside, leftAlone), name, versions);
  addVersionsIn(placeToRead(places.state, leftAlone), name, versions);
  sortNewestFirst(versions);
  return versions;
}

// Half-written versions of runs that were killed: only plain files of the user's.
void removeStaleTemporariesIn(const VersionFolder& place, std::vector<std::string>& leftAlone) {
  const FileSystemCalls& calls = fileSystemCalls();
  for (const std::string& file : folderNames(place)) {
    if (!writerHasEnded(temporaryWriter(file))) continue;
    struct stat info;
    if (calls.fstatat(place.fd, file.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(info.st_mode)) continue;  // no file of the writer's, and nobody else's
    if (const std::string why = distrustOfFile(info); !why.empty()) {
      noteOnce(leftAlone, leftAloneLine(place.path + "/" + file, why));
      continue;
    }
    calls.unlinkat(place.fd, file.c_str(), 0);
  }
}

// Gives the temporary its name as a version, never over a file of that name: a later
// time where one is there. The errno of the failure, or 0.
int nameVersion(const VersionFolder& place, const std::string& temporary, const std::string& name,
                std::int64_t keptAt) {
  const FileSystemCalls& calls = fileSystemCalls();
  for (int attempt = 0; attempt < 100; ++attempt, ++keptAt) {
    const std::string final = versionFileName(name, keptAt);
    if (calls.renameat(place.fd, temporary.c_str(), final.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without a rename that never replaces: the folder is the user's alone,
    // so a name free now stays free.
    struct stat info;
    if (calls.fstatat(place.fd, final.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) continue;
    if (calls.renameat(place.fd, temporary.c_str(), final.c_str(), 0) == 0) return 0;
    return errno;
  }
  return EEXIST;
}

// Writes one version of name into the place, whole or not at all; the errno of the
// failure, or 0. Its time follows the newest version there, even where the clock went back.
int storeVersion(const std::shared_ptr<VersionFolder>& place, const std::string& name,
                 std::string_view bytes, mode_t fileMode, std::vector<std::string>& leftAlone,
                 FolderSync syncs) {
  removeStaleTemporariesIn(*place, leftAlone);
  std::vector<FileVersion> earlier;
  addVersionsIn(place, name, earlier);
  keepOwnVersionsOnly(earlier);
  // Later than every earlier version of the user's, as far as a stamp can name.
  std::int64_t keptAt = nowMicroseconds();
  for (const FileVersion& version : earlier) keptAt = std::max(keptAt, version.keptAt + 1);
  keptAt = std::min(keptAt, LatestStamp - 100);

  const FileSystemCalls& calls = fileSystemCalls();
  std::string temporary;
  OpenFile file(createTemporaryFor(place->fd, {}, versionFileName(name, keptAt), 0600, temporary));
  if (file.get() < 0) return errno;
  int failure = writeAllRetrying(file.get(), bytes);
  if (failure == 0) failure = setModeOf(file.get(), fileMode);
  if (failure == 0 && calls.fsync(file.get()) != 0) failure = errno;
  if (const int closing = file.close(); failure == 0) failure = closing;
  if (failure == 0) failure = nameVersion(*place, temporary, name, keptAt);
  if (failure != 0) {
    calls.unlinkat(place->fd, temporary.c_str(), 0);
    return failure;
  }
  // A failure is ignored on purpose: the version is whole under its name, and a version
  // lost to a power loss costs no byte of the file it was kept for. In a quit's batch the
  // folder is flushed once for all its versions, before any file is replaced.
  static_cast<void>(syncs.syncOrDefer(place->path, {}));
  return 0;
}

// Reads an open file up to limit: its size, and its bytes when it holds no more than limit.
// The errno of a failure, or 0.
int readSized(int fd, const struct stat& info, std::size_t limit, VersionSizedBytes& result) {
  const bool plainFile = S_ISREG(info.st_mode);
  if (plainFile) result.size = static_cast<std::int64_t>(info.st_size);
  if (plainFile && info.st_size > static_cast<off_t>(limit)) return 0;
  // One byte more than limit tells a file that grew, or is no plain file, from one that fits.
  std::string content;
  if (const int failure = readAllFrom(fd, content, limit + 1); failure != 0) return failure;
  if (!plainFile) result.size = static_cast<std::int64_t>(content.size());
  if (content.size() <= limit) result.bytes = std::move(content);
  return 0;
}

// The old bytes of a file about to be replaced, as the keeper finds them.
struct OldContent {
  std::optional<std::string> bytes;  // nothing when there is no plain file to keep
  int failure = 0;  // why it cannot be read: an errno, EFBIG for a file larger than the limit
  std::int64_t size = 0;  // with EFBIG, its size
};

// The old bytes of the file; a file that is not there is no failure.
[[nodiscard]] OldContent oldContentOf(const std::string& target, std::size_t limit) {
  OldContent old;
  // Without blocking, as a pipe put in the file's place must not hold the program.
  constexpr int Flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  const OpenFile file(openRetrying(target.c_str(), Flags, 0));
  if (file.get() < 0) {
    if (errno != ENOENT) old.failure = errno;
    return old;
  }
  struct stat info;
  if (fileSystemCalls().fstat(file.get(), &info) == 0 && S_ISREG(info.st_mode)) {
    VersionSizedBytes read;
    old.failure = readSized(file.get(), info, limit, read);
    old.size = read.size;
    if (old.failure == 0 && !read.bytes) old.failure = EFBIG;
    if (old.failure == 0) old.bytes = std::move(read.bytes);
  }
  return old;
}

bool newestVersionHolds(const std::string& name, const std::string& bytes,
                        std::vector<std::string>& leftAlone) {
  const std::vector<FileVersion> versions = versionsOf(name, leftAlone);
  if (versions.empty()) return false;
  std::string why;
  try {
    const std::optional<VersionSizedBytes> newest = readVersion(versions.front(), bytes.size(), why);
    return newest && newest->bytes == bytes;
  } catch (const ErrorCode&) {
    return false;
  }
}

// Why the old bytes could not be read, in words.
std::string unreadableText(int failure, std::int64_t size) {
  if (failure == EFBIG) {
    return "it is too large to keep (" + std::to_string(size) +
           " bytes, more than any file the program reads)";
  }
  return std::string("cannot read it: ") + std::strerror(failure);
}

// Keeps the old bytes in one place; empty when kept, else the words for why not.
std::string keepIn(VersionKeeper& keeper, const std::string& path, const std::string& name,
                   const std::string& base, std::string_view old, mode_t fileMode,
                   FolderSync syncs) {
  const PlaceOpening opening = openPlace(path, syncs);
  if (!opening.distrust.empty()) {
    noteOnce(keeper.leftAlone, leftAloneLine(path, opening.distrust));
    return path + ": " + opening.distrust;
  }
  int failure = opening.failure;
  if (opening.folder) {
    failure = storeVersion(opening.folder, base, old, fileMode, keeper.leftAlone, syncs);
  }
  if (failure == 0) {
    pruneVersions(name, versionLimit(), keeper.leftAlone);
    return {};
  }
  return path + ": " + std::strerror(failure);
}

}  // namespace

int versionLimit() { return ZOZIZAVI_HISTORY_LIMIT; }

std::optional<std::string> keepEarlierVersion(VersionKeeper& keeper, const std::string& name,
                                              const std::string& target,
                                              std::string_view newContent, FolderSync syncs) {
  if (keeper.keeping == VersionKeeping::Off || versionLimit() <= 0) return std::nullopt;
  const OldContent found = oldContentOf(target, keeper.largestVersion);
  const std::optional<std::string>& old = found.bytes;
  std::string why;
  if (found.failure != 0) {
    why = unreadableText(found.failure, found.size);
  } else {
    if (!old || *old == newContent) return std::nullopt;
    // Kept already, when an earlier replace failed after its version was written.
    if (newestVersionHolds(name, *old, keeper.leftAlone)) return std::nullopt;
    // The version is the user's alone, whatever the group or others may do with the file.
    struct stat info;
    const mode_t fileMode =
        fileSystemCalls().stat(target.c_str(), &info) == 0 ? (info.st_mode & 0644) : 0600;
    const HistoryPlaces places = placesFor(folderOf(name));
    const std::string base = baseNameOf(name);
    why = keepIn(keeper, places.beside, name, base, *old, fileMode, syncs);
    if (why.empty()) return std::nullopt;
    if (!places.state.empty()) {
      const std::string stateWhy =
          keepIn(keeper, places.state, name, base, *old, fileMode, syncs);
      if (stateWhy.empty()) return std::nullopt;
      why += "; " + stateWhy;
    }
  }
  if (keeper.keeping == VersionKeeping::Required) {
    throw VersionNotKept(escapeControls(name) +
                         ": what it holds now cannot be kept as an earlier version (" +
                         escapeControls(why) + ")");
  }
  return name + " (" + why + ")";
}

void removeStaleVersionTemporaries(std::vector<std::string>& leftAlone) {
  const HistoryPlaces places = placesFor(".");
  for (const std::string& path : {places.beside, places.state}) {
    if (const auto place = placeToRead(path, leftAlone)) removeStaleTemporariesIn(*place, leftAlone);
  }
}

std::vector<FileVersion> listVersions(std::vector<std::string>& leftAlone, std::string_view name) {
  std::vector<FileVersion> versions = versionsIn(".", name, leftAlone);
  auto key = [](const std::string& text) { return inAsciiCapitals(text); };
  std::stable_sort(versions.begin(), versions.end(),
                   [&](const FileVersion& a, const FileVersion& b) {
                     return key(a.name) < key(b.name);
                   });
  return versions;
}

std::vector<FileVersion> versionsOf(const std::string& name, std::vector<std::string>& leftAlone) {
  return versionsIn(folderOf(name), baseNameOf(name), leftAlone);
}

void pruneVersions(const std::string& name, int limit, std::vector<std::string>& leftAlone) {
  std::vector<FileVersion> versions = versionsOf(name, leftAlone);
  keepOwnVersionsOnly(versions);
  for (std::size_t i = static_cast<std::size_t>(std::max(limit, 0)); i < versions.size(); ++i) {
    fileSystemCalls().unlinkat(versions[i].folder->fd, versions[i].file.c_str(), 0);
  }
}

std::optional<VersionSizedBytes> readVersion(const FileVersion& version, std::size_t limit,
                                             std::string& why) {
  const FileSystemCalls& calls = fileSystemCalls();
  const OpenFile file(openAtRetrying(version.folder->fd, version.file.c_str(),
                                     O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0));
  const int fd = file.get();
  if (fd < 0) {
    if (errno == ELOOP) {
      why = leftAloneLine(version.path, distrustOfOpenFailure(errno));
      return std::nullopt;
    }
    raiseFromErrno(errno, FileAccess::Read, escapeControls(version.path));
  }
  struct stat info;
  if (calls.fstat(fd, &info) != 0) {
    raiseFromErrno(errno, FileAccess::Read, escapeControls(version.path));
  }
  if (const std::string distrust = distrustOfFile(info); !distrust.empty()) {
    why = leftAloneLine(version.path, distrust);
    return std::nullopt;
  }
  VersionSizedBytes result;
  const int failure = readSized(fd, info, limit, result);
  if (failure != 0) {
    raiseFromErrno(failure, FileAccess::Read, escapeControls(version.path));
  }
  return result;
}

VersionSizedBytes readVersionSizedBytes(const std::string& path, std::size_t limit) {
  // A link is followed only by the rule for links, as every read of a data file.
  struct stat info;
  const OpenFile file(
      openFollowingTrustedLinks(path, ReadWithoutBlocking, info));
  if (file.get() < 0) raiseFromErrno(errno, FileAccess::Read, path);
  VersionSizedBytes result;
  const int failure = readSized(file.get(), info, limit, result);
  if (failure != 0) raiseFromErrno(failure, FileAccess::Read, path);
  return result;
}
