// The first bytes of a file and its size, for showing a file that no reader could read:
// however large the file is, no more than the bytes asked for are read.
#pragma once

#include <cstdint>
#include <string>

struct FileStart {
  bool plainFile = false;  // only a plain file is read: a pipe or a device may never end
  std::int64_t size = 0;   // the whole file's
  std::string bytes;       // its first bytes, up to the limit
};

// The start of the file at path, through the file-call seam; nothing when it cannot be
// opened or read (the reader has said why already).
FileStart readFileStart(const std::string& path, std::size_t limit);
