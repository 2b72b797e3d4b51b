// Flushing folders after renames, once for many. A rename lasts through a power loss only
// once its folder is flushed; a quit that replaces six files in one folder needs that
// folder flushed once, after the last rename, not six times. While a FolderSyncBatch
// lives, the flushes the writers ask for are noted and made by flush(), each folder once.
#pragma once

#include <string>
#include <vector>

// A folder whose flush failed, and the file whose rename it was to make last (the first
// one noted for that folder; empty for a folder that concerns no file of the user's).
struct FolderSyncFailure {
  std::string folder;
  std::string file;
  int errnoValue = 0;
};

class FolderSyncBatch {
 public:
  // One batch at a time; a batch made while another lives is the same batch.
  FolderSyncBatch();
  // Flushes what is still noted; failures then go unsaid, as flush() was not asked.
  ~FolderSyncBatch();
  FolderSyncBatch(const FolderSyncBatch&) = delete;
  FolderSyncBatch& operator=(const FolderSyncBatch&) = delete;

  // Flushes every folder noted so far, each once, in the order first noted.
  [[nodiscard]] std::vector<FolderSyncFailure> flush();

 private:
  bool outermost_;
};

// Flushes folder now, or notes it for the batch that lives. file names what the flush is
// for, in a failure. The errno of a failure now, or 0: a folder that cannot be opened, or a
// file system that cannot flush a folder at all (EINVAL, ENOTSUP), is no failure.
[[nodiscard]] int syncFolderOrDefer(const std::string& folder, const std::string& file);
