// Keeping, finding and pruning the earlier versions of replaced files. A version is
// written as the data files are: under a hidden temporary name in the history folder,
// flushed, then renamed to its own name, so a version is there whole or not at all.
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
#include "console/files/folder_syncs.h"
#include "console/files/number_file_reader.h"
#include "console/files/temporary_files.h"
#include "console/files/working_folder.h"
#include "console/text/ascii_case.h"
#include "console/text/error_code.h"

#ifndef ZOZIZAVI_HISTORY_LIMIT
#define ZOZIZAVI_HISTORY_LIMIT 50
#endif

namespace {

constexpr const char* HistoryFolderName = ".zozizavi-history";
// ".YYYYMMDD-HHMMSS-uuuuuu": the time a version was kept, in UTC, to the microsecond.
constexpr std::size_t StampLength = 23;

VersionKeeping keepingMode = VersionKeeping::Off;

std::vector<std::string>& unkept() {
  static std::vector<std::string> lines;
  return lines;
}

std::string joined(const std::string& folder, const std::string& name) {
  return folder == "." ? name : folder + "/" + name;
}

// The user's state folder: $XDG_STATE_HOME, else ~/.local/state; empty when neither is
// known (an absolute path is required, as the base directory rules ask).
std::string stateHome() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return state;
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state";
  return {};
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
  const std::string home = stateHome();
  std::string absolute = folder;
  if (absolute.empty() || absolute.front() != '/') {
    const std::string current = currentFolderAbsolute();
    if (current.empty()) return places;
    absolute = folder == "." ? current : current + "/" + folder;
  }
  if (!home.empty()) places.state = home + "/zozizavi/history/" + folderKey(absolute);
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
std::optional<FileVersion> parseVersionFile(const std::string& folder, std::string_view file) {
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
    version.path = folder + "/" + std::string(file);
    version.keptAt = static_cast<std::int64_t>(timegm(&utc)) * 1000000 +
                     numberAt(file, at + 17, 6);
    return version;
  }
  return std::nullopt;
}

// The names in a folder; none when it cannot be read (or is not there).
std::vector<std::string> folderNames(const std::string& folder) {
  const FileSystemCalls& calls = fileSystemCalls();
  std::vector<std::string> names;
  DIR* entries = calls.opendir(folder.c_str());
  if (entries == nullptr) return names;
  while (const dirent* entry = calls.readdir(entries)) names.emplace_back(entry->d_name);
  calls.closedir(entries);
  return names;
}

void addVersionsIn(const std::string& folder, std::string_view name,
                   std::vector<FileVersion>& versions) {
  if (folder.empty()) return;
  for (const std::string& file : folderNames(folder)) {
    std::optional<FileVersion> version = parseVersionFile(folder, file);
    if (version && (name.empty() || equalIgnoringCase(version->name, name))) {
      versions.push_back(std::move(*version));
    }
  }
}

void sortNewestFirst(std::vector<FileVersion>& versions) {
  std::stable_sort(versions.begin(), versions.end(),
                   [](const FileVersion& a, const FileVersion& b) { return a.keptAt > b.keptAt; });
}

// Half-written versions of runs that were killed: the folder holds the program's own files.
void removeStaleTemporariesIn(const std::string& folder) {
  for (const std::string& file : folderNames(folder)) {
    if (!writerHasEnded(temporaryWriter(file))) continue;
    const std::string path = folder + "/" + file;
    struct stat info;
    if (fileSystemCalls().lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      fileSystemCalls().unlink(path.c_str());
    }
  }
}

// Makes the folder and those above it that are missing; the errno of the failure, or 0.
int makeFolders(const std::string& folder, mode_t mode) {
  struct stat info;
  if (fileSystemCalls().stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
  const std::string parent = folderOf(folder);
  if (parent != folder && parent != "." && parent != "/") {
    if (const int failure = makeFolders(parent, mode); failure != 0) return failure;
  }
  if (fileSystemCalls().mkdir(folder.c_str(), mode) != 0) return errno == EEXIST ? 0 : errno;
  // The new folder's own name lasts with its parent.
  static_cast<void>(syncFolderOrDefer(parent, {}));
  return 0;
}

// Writes one version of name into folder, whole or not at all; the errno of the failure,
// or 0. Its time follows the newest version there, even where the clock went back.
int storeVersion(const std::string& folder, const std::string& name, std::string_view bytes,
                 mode_t fileMode, mode_t folderMode) {
  if (const int failure = makeFolders(folder, folderMode); failure != 0) return failure;
  removeStaleTemporariesIn(folder);
  std::vector<FileVersion> earlier;
  addVersionsIn(folder, name, earlier);
  std::int64_t keptAt = nowMicroseconds();
  for (const FileVersion& version : earlier) keptAt = std::max(keptAt, version.keptAt + 1);

  const FileSystemCalls& calls = fileSystemCalls();
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temporary = folder + "/" + temporaryNameFor(versionFileName(name, keptAt), attempt);
    fd = openRetrying(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                      0600);
    if (fd < 0 && (errno != EEXIST || attempt == 100)) return errno;
  }
  int failure = writeAllRetrying(fd, bytes);
  if (failure == 0) failure = setModeOf(fd, fileMode);
  if (failure == 0 && calls.fsync(fd) != 0) failure = errno;
  if (calls.close(fd) != 0 && failure == 0) failure = errno;
  struct stat info;
  std::string final = folder + "/" + versionFileName(name, keptAt);
  while (failure == 0 && calls.lstat(final.c_str(), &info) == 0) {
    final = folder + "/" + versionFileName(name, ++keptAt);
  }
  if (failure == 0 && calls.rename(temporary.c_str(), final.c_str()) != 0) failure = errno;
  if (failure != 0) {
    calls.unlink(temporary.c_str());
    return failure;
  }
  // A failure is ignored on purpose: the version is whole under its name, and a version
  // lost to a power loss costs no byte of the file it was kept for. In a quit's batch the
  // folder is flushed once for all its versions, before any file is replaced.
  static_cast<void>(syncFolderOrDefer(folder, {}));
  return 0;
}

// Every item of the longest record at the reader's limit: a robot file beyond it cannot be read.
constexpr std::size_t LargestVersionBytes = 149 * ItemByteLimit;

// The old bytes of the file, or nothing when there is no plain file to keep (failure
// then tells why, or is 0 when there is simply no file).
std::optional<std::string> oldContentOf(const std::string& target, int& failure) {
  failure = 0;
  // Without blocking, as a pipe put in the file's place must not hold the program.
  const int fd = openRetrying(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
  if (fd < 0) {
    if (errno != ENOENT) failure = errno;
    return std::nullopt;
  }
  std::optional<std::string> content;
  struct stat info;
  if (fileSystemCalls().fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    // More than the reader takes for the longest record: no robot or program the program
    // could read back, and not to be held in memory whole.
    if (info.st_size > static_cast<off_t>(LargestVersionBytes)) {
      fileSystemCalls().close(fd);
      failure = EFBIG;
      return std::nullopt;
    }
    content.emplace();
    failure = readAllFrom(fd, *content);
    if (failure != 0) content.reset();
  }
  fileSystemCalls().close(fd);
  return content;
}

bool newestVersionHolds(const std::string& name, const std::string& bytes) {
  const std::vector<FileVersion> versions = versionsOf(name);
  if (versions.empty()) return false;
  std::string newest;
  const int fd = openRetrying(versions.front().path.c_str(),
                              O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
  if (fd < 0) return false;
  const int failure = readAllFrom(fd, newest);
  fileSystemCalls().close(fd);
  return failure == 0 && newest == bytes;
}

}  // namespace

void setVersionKeeping(VersionKeeping keeping) { keepingMode = keeping; }

int versionLimit() { return ZOZIZAVI_HISTORY_LIMIT; }

std::optional<std::string> keepEarlierVersion(const std::string& name, const std::string& target,
                                              std::string_view newContent) {
  if (keepingMode == VersionKeeping::Off || versionLimit() <= 0) return std::nullopt;
  int failure = 0;
  const std::optional<std::string> old = oldContentOf(target, failure);
  std::string why;
  if (failure != 0) {
    why = std::string("cannot read it: ") + std::strerror(failure);
  } else {
    if (!old || *old == newContent) return std::nullopt;
    // Kept already, when an earlier replace failed after its version was written.
    if (newestVersionHolds(name, *old)) return std::nullopt;
    struct stat info;
    const mode_t fileMode =
        fileSystemCalls().stat(target.c_str(), &info) == 0 ? (info.st_mode & 0666) : 0600;
    const HistoryPlaces places = placesFor(folderOf(name));
    const std::string base = baseNameOf(name);
    failure = storeVersion(places.beside, base, *old, fileMode, 0777);
    if (failure == 0) {
      pruneVersions(name, versionLimit());
      return std::nullopt;
    }
    why = places.beside + ": " + std::strerror(failure);
    if (!places.state.empty()) {
      const int stateFailure = storeVersion(places.state, base, *old, fileMode, 0700);
      if (stateFailure == 0) {
        pruneVersions(name, versionLimit());
        return std::nullopt;
      }
      why += "; " + places.state + ": " + std::strerror(stateFailure);
      failure = stateFailure;
    }
  }
  if (keepingMode == VersionKeeping::Required) {
    raiseFromErrno(failure, FileAccess::Write, name);
  }
  return name + " (" + why + ")";
}

void noteUnkeptVersion(std::string line) { unkept().push_back(std::move(line)); }

const std::vector<std::string>& unkeptVersions() { return unkept(); }

void removeStaleVersionTemporaries() {
  const HistoryPlaces places = placesFor(".");
  removeStaleTemporariesIn(places.beside);
  if (!places.state.empty()) removeStaleTemporariesIn(places.state);
}

std::vector<FileVersion> listVersions() {
  const HistoryPlaces places = placesFor(".");
  std::vector<FileVersion> versions;
  addVersionsIn(places.beside, {}, versions);
  addVersionsIn(places.state, {}, versions);
  sortNewestFirst(versions);
  auto key = [](const std::string& name) { return inAsciiCapitals(name); };
  std::stable_sort(versions.begin(), versions.end(),
                   [&](const FileVersion& a, const FileVersion& b) {
                     return key(a.name) < key(b.name);
                   });
  return versions;
}

std::vector<FileVersion> versionsOf(const std::string& name) {
  const HistoryPlaces places = placesFor(folderOf(name));
  std::vector<FileVersion> versions;
  addVersionsIn(places.beside, baseNameOf(name), versions);
  addVersionsIn(places.state, baseNameOf(name), versions);
  sortNewestFirst(versions);
  return versions;
}

void pruneVersions(const std::string& name, int limit) {
  const std::vector<FileVersion> versions = versionsOf(name);
  for (std::size_t i = static_cast<std::size_t>(std::max(limit, 0)); i < versions.size(); ++i) {
    fileSystemCalls().unlink(versions[i].path.c_str());
  }
}

VersionSizedBytes readVersionSizedBytes(const std::string& path) {
  const int fd = openRetrying(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
  if (fd < 0) raiseFromErrno(errno, FileAccess::Read, path);
  VersionSizedBytes result;
  struct stat info;
  const bool plainFile = fileSystemCalls().fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (plainFile) result.size = static_cast<std::int64_t>(info.st_size);
  if (plainFile && info.st_size > static_cast<off_t>(LargestVersionBytes)) {
    fileSystemCalls().close(fd);
    return result;
  }
  // One byte more than a version holds tells a file that grew, or is no plain file, from one
  // that fits.
  std::string content;
  const int failure = readAllFrom(fd, content, LargestVersionBytes + 1);
  fileSystemCalls().close(fd);
  if (failure != 0) raiseFromErrno(failure, FileAccess::Read, path);
  if (!plainFile) result.size = static_cast<std::int64_t>(content.size());
  if (content.size() <= LargestVersionBytes) result.bytes = std::move(content);
  return result;
}

std::string readFileBytes(const std::string& path) {
  std::string content;
  if (const int failure = readWholeFile(path, content); failure != 0) {
    raiseFromErrno(failure, FileAccess::Read, path);
  }
  return content;
}
