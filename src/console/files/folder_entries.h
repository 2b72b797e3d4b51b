// What the two folder listings (the file listing and the DIR command) read from the
// current folder: its visible entries in name order, its path and the bytes free.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

struct FolderEntry {
  // The name as it shows on the screen: UTF-8 decoded, its control characters and each
  // byte that is no UTF-8 escaped ("\x1B", "caf\xE9").
  std::u32string name;
  bool isDirectory = false;
  // Known once addSizesAndTimes has looked at the entry.
  std::uintmax_t size = 0;
  std::time_t modified = 0;
  // The name as it is on disk, for a look at the entry itself.
  std::string diskName;
};

// Every entry of the current folder except hidden ones (names starting with "."), sorted
// by name without regard to case (readdir's own order means nothing to a user), each with
// whether it is a folder. The type comes from the folder read itself where the file system
// gives it there; only a link (which shows what it points to) or an entry of unknown type
// costs a stat. Error from the errno table when the folder cannot be read.
std::vector<FolderEntry> readFolderEntries();

// Gives each entry its size and the time of its last change, one stat each (a link shows
// what it points to, a link to nothing itself); an entry gone since the folder was read
// is dropped.
void addSizesAndTimes(std::vector<FolderEntry>& entries);

// The current folder's path as the system gives it, escaped as the names are.
std::u32string currentFolderPath();

// Bytes free for the user on the current folder's file system.
long long bytesFreeForUser();

// The text cut to width characters, its last one replaced by "~" to show the cut; a text
// that fits comes back as it is.
std::u32string cutToWidth(std::u32string_view text, std::size_t width);
