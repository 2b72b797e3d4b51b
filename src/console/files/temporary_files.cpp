// Temporaries of the data files: their hidden names, and their removal once the process
// that wrote one has ended. A temporary is known by its pattern, its NAME and its process:
// a hidden file of the user's that only looks alike is never touched.
#include "console/files/temporary_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "console/files/file_name_lookup.h"
#include "console/files/file_paths.h"
#include "console/files/file_steps.h"
#include "console/files/file_system_calls.h"
#include "console/files/open_file.h"
#include "console/files/own_files.h"
#include "console/text/ascii_case.h"
#include "console/text/digits.h"
#include "console/text/error_code.h"

namespace {

constexpr std::string_view temporarySuffix = ".tmp";

// A name in the temporary pattern ".NAME.PID.N.tmp", taken apart.
struct TemporaryParts {
  std::string_view name;
  long owner = 0;
};

std::optional<TemporaryParts> partsOfTemporary(std::string_view name) {
  if (name.size() < 2 || name.front() != '.' || !name.ends_with(temporarySuffix)) return {};
  name.remove_suffix(temporarySuffix.size());
  const std::size_t attemptDot = name.rfind('.');
  if (attemptDot == std::string_view::npos || !allDigits(name.substr(attemptDot + 1))) return {};
  name = name.substr(0, attemptDot);
  const std::size_t pidDot = name.rfind('.');
  // The NAME part holds at least one character between the leading dot and this one.
  if (pidDot == std::string_view::npos || pidDot < 2) return {};
  const std::string_view pid = name.substr(pidDot + 1);
  if (!allDigits(pid) || pid.size() > 9) return {};
  return TemporaryParts{name.substr(1, pidDot - 1), std::stol(std::string(pid))};
}

// The process number in a temporary of a name the program writes, or 0 for any other name.
// Earlier versions of zozizavi-init wrote each new file through the replacing writer under
// a hidden name, which made a temporary of that temporary; one such left by a killed run
// is the program's too.
long temporaryOwner(std::string_view name, const WrittenFileNames& written) {
  const std::optional<TemporaryParts> parts = partsOfTemporary(name);
  if (!parts) return 0;
  if (written.holds(parts->name)) return parts->owner;
  const std::optional<TemporaryParts> inner = partsOfTemporary(parts->name);
  return inner && inner->owner > 0 && written.holds(inner->name) ? parts->owner : 0;
}

// Whether the superuser's writer gave the temporary its owner: the owner of the file it
// was to replace, which it keeps, as a rename would not.
bool ownerGivenByWriter(int folder, std::string_view temporary, const struct stat& info) {
  if (::geteuid() != 0 || !S_ISREG(info.st_mode)) return false;
  const std::optional<TemporaryParts> parts = partsOfTemporary(temporary);
  if (!parts) return false;
  struct stat target;
  return fileSystemCalls().fstatat(folder, std::string(parts->name).c_str(), &target,
                                   AT_SYMLINK_NOFOLLOW) == 0 &&
         target.st_uid == info.st_uid;
}

// Removes the temporary name of the open folder (shown as path) when it is a plain file of
// the user's; another's is named in leftAlone.
bool removeIfOwnFile(int folder, const std::string& name, const std::string& path,
                     std::vector<std::string>& leftAlone) {
  struct stat info;
  if (fileSystemCalls().fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (S_ISDIR(info.st_mode)) return false;  // no writer's file, and nobody's to remove
  if (const std::string why = distrustOfFile(info);
      !why.empty() && !ownerGivenByWriter(folder, name, info)) {
    noteOnce(leftAlone, leftAloneLine(path, why));
    return false;
  }
  return fileSystemCalls().unlinkat(folder, name.c_str(), 0) == 0;
}

// The temporaries of a file that a link of the current folder points to in another folder:
// the writer makes them beside the file, where the scan of the current folder does not look.
int removeStaleTemporariesOfTarget(const std::string& link, const WrittenFileNames& written,
                                   std::vector<std::string>& leftAlone) {
  std::string target;
  try {
    target = followLinks(link);
  } catch (const ErrorCode&) {
    return 0;
  }
  const std::string folder = folderOf(target);
  if (folder == "." || target == link) return 0;
  DIR* listing = fileSystemCalls().opendir(folder.c_str());
  if (listing == nullptr) return 0;
  std::string prefix = ".";
  prefix += baseNameOf(target);
  prefix += '.';
  std::vector<std::string> stale;
  while (const dirent* entry = fileSystemCalls().readdir(listing)) {
    // Only the file's own temporaries: ".NAME.PID.N.tmp" with NAME the target's name.
    const std::string_view name = entry->d_name;
    if (!name.starts_with(prefix) || !writerHasEnded(temporaryOwner(name, written))) continue;
    const std::string_view rest = name.substr(prefix.size());
    if (std::count(rest.begin(), rest.end(), '.') == 2) stale.emplace_back(name);
  }
  fileSystemCalls().closedir(listing);
  int removed = 0;
  const OpenFile held(stale.empty() ? -1 : openFolder(folder));
  if (held.get() < 0) return 0;
  for (const std::string& name : stale) {
    if (removeIfOwnFile(held.get(), name, folder + "/" + name, leftAlone)) ++removed;
  }
  return removed;
}

}  // namespace

long temporaryWriter(std::string_view name) {
  const std::optional<TemporaryParts> parts = partsOfTemporary(name);
  return parts ? parts->owner : 0;
}

bool writerHasEnded(long writer) {
  return writer > 0 && writer != ::getpid() && !processRuns(writer);
}

bool WrittenFileNames::holds(std::string_view name) const {
  return std::any_of(endings.begin(), endings.end(),
                     [&](std::string_view end) { return endsWithIgnoringCase(name, end); }) ||
         std::any_of(wholeNames.begin(), wholeNames.end(),
                     [&](std::string_view whole) { return equalIgnoringCase(name, whole); });
}

std::string temporaryNameFor(const std::string& name) {
  std::uint64_t random = 0;
  if (::getrandom(&random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    std::random_device device;
    random = (static_cast<std::uint64_t>(device()) << 32) ^ device();
  }
  // Hidden, so that a listing of the folder never shows a half-made file.
  std::string temporary = ".";
  temporary += std::string_view(name).substr(0, 200);
  temporary += '.';
  temporary += std::to_string(::getpid());
  temporary += '.';
  temporary += std::to_string(random);
  temporary += temporarySuffix;
  return temporary;
}

int createTemporaryFor(int folderFd, const std::string& prefix, const std::string& name,
                       mode_t mode, std::string& made) {
  for (int attempt = 0; attempt < TemporaryTries; ++attempt) {
    std::string candidate = temporaryNameFor(name);
    // O_EXCL fails on any name that is there, a link to anywhere included.
    constexpr int Flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
    const std::string path = prefix + candidate;
    const int fd = folderFd == AT_FDCWD ? openRetrying(path.c_str(), Flags, mode)
                                        : openAtRetrying(folderFd, path.c_str(), Flags, mode);
    if (fd >= 0) {
      made = std::move(candidate);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

int removeStaleTemporaries(const WrittenFileNames& written, std::vector<std::string>& leftAlone) {
  std::vector<std::string> names;
  try {
    names = currentFolderNames(FileAccess::Read);
  } catch (const ErrorCode&) {
    return 0;  // a folder that cannot be read holds nothing the program could load either
  }
  return removeStaleTemporaries(written, names, leftAlone);
}

int removeStaleTemporaries(const WrittenFileNames& written, const std::vector<std::string>& names,
                           std::vector<std::string>& leftAlone) {
  int removed = 0;
  OpenFile folder(-1);  // opened at the first temporary to remove
  for (const std::string& name : names) {
    const long owner = temporaryOwner(name, written);
    struct stat info;
    if (owner == 0 && written.holds(name) && fileSystemCalls().lstat(name.c_str(), &info) == 0 &&
        S_ISLNK(info.st_mode)) {
      removed += removeStaleTemporariesOfTarget(name, written, leftAlone);
    }
    // Only a writer that no longer runs has left its temporary for good.
    if (!writerHasEnded(owner)) continue;
    if (folder.get() < 0) folder = OpenFile(openFolder("."));
    if (folder.get() >= 0 && removeIfOwnFile(folder.get(), name, name, leftAlone)) ++removed;
  }
  return removed;
}
