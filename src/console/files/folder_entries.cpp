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

std::u32string sortKey(const std::u32string& name) {
  std::u32string key = name;
  for (char32_t& c : key) c = asciiUpper(c);
  return key;
}

// Without regard to case first; names that differ only in case keep a fixed order.
bool nameBefore(const FolderEntry& a, const FolderEntry& b) {
  const std::u32string keyA = sortKey(a.name);
  const std::u32string keyB = sortKey(b.name);
  return keyA != keyB ? keyA < keyB : a.name < b.name;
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
  std::vector<FolderEntry> entries;
  for (;;) {
    const dirent* found = calls.readdir(folder.get());
    if (found == nullptr) {
      if (errno != 0) raiseFromErrno(errno, FileAccess::Read);
      break;
    }
    const std::string_view name = found->d_name;
    if (name.empty() || name.front() == '.') continue;  // hidden, and "." and ".."
    // A link shows what it points to; a link to nothing shows as itself.
    struct stat info {};
    if (calls.stat(found->d_name, &info) != 0 && calls.lstat(found->d_name, &info) != 0) {
      continue;  // gone since readdir saw it
    }
    FolderEntry entry;
    // A name may hold anything another user chose: its control characters and stray bytes
    // are shown escaped, by the programs' one rule.
    entry.name = decodeUtf8(escapeControls(name));
    entry.isDirectory = S_ISDIR(info.st_mode);
    entry.size = entry.isDirectory ? 0 : static_cast<std::uintmax_t>(info.st_size);
    entry.modified = info.st_mtime;
    entries.push_back(std::move(entry));
  }
  std::sort(entries.begin(), entries.end(), nameBefore);
  return entries;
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
