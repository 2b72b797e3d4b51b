// Reads the current folder for the listings: the entries, the path and the free space.
#include "console/files/folder_entries.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>

#include "console/files/file_steps.h"
#include "console/files/file_system_calls.h"
#include "console/text/ascii_case.h"
#include "console/text/error_code.h"
#include "console/text/escaped_text.h"
#include "console/text/utf8.h"

namespace {

struct FolderCloser {
  void operator()(DIR* folder) const { fileSystemCalls().closedir(folder); }
};

// The name with a to z as capitals, in UTF-8: its bytes sort as its characters do, and
// compare as one block of memory, where a sort compares each entry many times.
std::string sortKey(const std::u32string& name) {
  std::string key;
  key.reserve(name.size());
  for (const char32_t c : name) {
    if (c < 0x80) {
      key += asciiUpper(static_cast<char>(c));
    } else {
      key += encodeUtf8(c);
    }
  }
  return key;
}

// An entry's key, made once, and where the entry is: the sort moves these small pairs, not
// the entries.
struct SortKey {
  std::string key;
  std::size_t index;
};

// Follows a link, as the listings show what a link points to; a link to nothing is itself.
bool lookAt(const char* name, struct stat& info) {
  const FileSystemCalls& calls = fileSystemCalls();
  return calls.stat(name, &info) == 0 || calls.lstat(name, &info) == 0;
}

}  // namespace

std::u32string cutToWidth(std::u32string_view text, std::size_t width) {
  if (text.size() <= width) return std::u32string(text);
  if (width == 0) return {};
  std::u32string cut(text.substr(0, width - 1));
  cut += U'~';
  return cut;
}

std::vector<FolderEntry> readFolderEntries() {
  const FileSystemCalls& calls = fileSystemCalls();
  const std::unique_ptr<DIR, FolderCloser> folder(calls.opendir("."));
  if (!folder) raiseFromErrno(errno, FileAccess::Read);
  std::vector<FolderEntry> found;
  std::vector<SortKey> keys;
  for (;;) {
    const dirent* next = calls.readdir(folder.get());
    if (next == nullptr) {
      if (errno != 0) raiseFromErrno(errno, FileAccess::Read);
      break;
    }
    const std::string_view name = next->d_name;
    if (name.empty() || name.front() == '.') continue;  // hidden, and "." and ".."
    FolderEntry entry;
    if (next->d_type == DT_DIR || next->d_type == DT_REG) {
      entry.isDirectory = next->d_type == DT_DIR;
    } else {
      struct stat info {};
      if (!lookAt(next->d_name, info)) continue;  // gone since readdir saw it
      entry.isDirectory = S_ISDIR(info.st_mode);
    }
    // A name may hold anything another user chose: its control characters and stray bytes
    // are shown escaped, by the programs' one rule.
    entry.name = decodeUtf8(escapeControls(name));
    entry.diskName = name;
    keys.push_back({sortKey(entry.name), found.size()});
    found.push_back(std::move(entry));
  }
  // Without regard to case first; names that differ only in case keep a fixed order.
  std::sort(keys.begin(), keys.end(), [&](const SortKey& a, const SortKey& b) {
    if (const int order = a.key.compare(b.key); order != 0) return order < 0;
    return found[a.index].name < found[b.index].name;
  });
  std::vector<FolderEntry> entries;
  entries.reserve(found.size());
  for (const SortKey& key : keys) entries.push_back(std::move(found[key.index]));
  return entries;
}

void addSizesAndTimes(std::vector<FolderEntry>& entries) {
  std::erase_if(entries, [](FolderEntry& entry) {
    struct stat info {};
    if (!lookAt(entry.diskName.c_str(), info)) return true;
    entry.isDirectory = S_ISDIR(info.st_mode);
    entry.size = entry.isDirectory ? 0 : static_cast<std::uintmax_t>(info.st_size);
    entry.modified = info.st_mtime;
    return false;
  });
}

std::u32string currentFolderPath() {
  std::unique_ptr<char, decltype(&free)> path(getcwd(nullptr, 0), &free);
  if (!path) raiseFromErrno(errno, FileAccess::Read);
  return decodeUtf8(escapeControls(path.get()));
}

long long bytesFreeForUser() {
  struct statvfs info {};
  if (fileSystemCalls().statvfs(".", &info) != 0) raiseFromErrno(errno, FileAccess::Read);
  const unsigned long long bytes = static_cast<unsigned long long>(info.f_bavail) *
                                   static_cast<unsigned long long>(info.f_frsize);
  constexpr auto Largest = static_cast<unsigned long long>(LLONG_MAX);
  return bytes > Largest ? LLONG_MAX : static_cast<long long>(bytes);
}
