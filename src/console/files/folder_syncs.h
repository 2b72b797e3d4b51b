// Flushing folders after renames, once for many. A rename lasts through a power loss only
// once its folder is flushed; a quit that replaces six files in one folder needs that
// folder flushed once, after the last rename, not six times. Every writer that makes a
// name last is told where its flush goes (FolderSync): made now, or noted in the batch of
// the save that flushes each folder once.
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

// The folders noted by the writers of one save, each once, in the order first noted.
class FolderSyncBatch {
 public:
  FolderSyncBatch() = default;
  // Flushes what is still noted; failures then go unsaid, as flush() was not asked.
  ~FolderSyncBatch();
  FolderSyncBatch(const FolderSyncBatch&) = delete;
  FolderSyncBatch& operator=(const FolderSyncBatch&) = delete;

  // Notes folder for the next flush; file names what the flush is for, in a failure.
  void note(const std::string& folder, const std::string& file);
  // Flushes every folder noted so far, each once, in the order first noted.
  [[nodiscard]] std::vector<FolderSyncFailure> flush();

 private:
  struct Noted {
    std::string folder;
    std::string file;
  };
  std::vector<Noted> noted_;
};

// Where a writer's folder flushes go: made now, for a file saved alone, or noted in a
// batch, for the files of a quit. Given to every writer that renames or makes a name,
// with no default, so that no writer flushes otherwise than its caller knows.
class FolderSync {
 public:
  static FolderSync now() { return FolderSync(nullptr); }
  static FolderSync into(FolderSyncBatch& batch) { return FolderSync(&batch); }

  // Flushes folder now, or notes it in the batch. file names what the flush is for, in a
  // failure. The errno of a failure now, or 0: a folder that cannot be opened, or a file
  // system that cannot flush a folder at all (EINVAL, ENOTSUP), is no failure.
  [[nodiscard]] int syncOrDefer(const std::string& folder, const std::string& file) const;

 private:
  explicit FolderSync(FolderSyncBatch* batch) : batch_(batch) {}
  FolderSyncBatch* batch_;
};
