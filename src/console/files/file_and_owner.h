// Which file a name stood for when the program read or checked it: the file on disk
// (device and inode) and its owner, so that a later save can tell whether it still is.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

struct FileAndOwner {
  dev_t device = 0;
  ino_t inode = 0;
  uid_t owner = 0;
  bool operator==(const FileAndOwner&) const = default;
};

inline FileAndOwner fileAndOwnerOf(const struct stat& info) {
  return {info.st_dev, info.st_ino, info.st_uid};
}
