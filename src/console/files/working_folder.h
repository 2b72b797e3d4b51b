// The folder the program works in: entering the one named on the command line, and the
// lock that keeps a second editor out of a folder while a session runs in it.
#pragma once

#include <sys/types.h>

#include <string>

#include "console/files/open_file.h"

// Makes folder the current folder, so every file name stays relative to it. Returns an
// empty text, or one line that says why it cannot be entered ("no such folder: X").
[[nodiscard]] std::string enterFolder(const std::string& folder);

// The current folder as an absolute path (empty when the system cannot tell).
std::string currentFolderAbsolute();

// The advisory lock on the current folder, held until the object goes (the end of the
// run). The folder itself is locked: its inode stays while files are replaced, and it
// exists, and can be opened for reading, even where no workspace file can be written or
// the max file is missing. The max file, which the editor never replaces, is locked as
// well, so that a folder which may be entered but not read is kept to one editor too.
class FolderLock {
 public:
  enum class State {
    Held,         // this process holds it
    InUse,        // another process holds it; holder() says which, when it can be found
    Unsupported,  // the file system keeps no such locks: the run goes on without one
  };

  // Tries once, without waiting. maxFileName is the workspace's max file, the file of the
  // folder the editor never replaces.
  static FolderLock lockCurrentFolder(const std::string& maxFileName);
  FolderLock(FolderLock&& other) noexcept = default;
  FolderLock& operator=(FolderLock&&) = delete;
  FolderLock(const FolderLock&) = delete;

  State state() const { return state_; }
  // The process that holds the lock, or 0 when it cannot be told.
  pid_t holder() const { return holder_; }
  // Who holds it, for a message: "zozizavi (process 4711)", or "another process".
  std::string holderText() const;

 private:
  FolderLock(State state, int folderFd, int maxFileFd, pid_t holder)
      : state_(state), folder_(folderFd), maxFile_(maxFileFd), holder_(holder) {}

  State state_;
  // The locked descriptors, held open (and so locked) while the object lives.
  OpenFile folder_;
  OpenFile maxFile_;
  pid_t holder_;
};
