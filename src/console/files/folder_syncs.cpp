#include "console/files/folder_syncs.h"

#include <algorithm>
#include <cerrno>

#include "console/files/file_steps.h"

namespace {

struct NotedSync {
  std::string folder;
  std::string file;
};

bool batchLives = false;

std::vector<NotedSync>& noted() {
  static std::vector<NotedSync> syncs;
  return syncs;
}

}  // namespace

FolderSyncBatch::FolderSyncBatch() : outermost_(!batchLives) { batchLives = true; }

FolderSyncBatch::~FolderSyncBatch() {
  if (!outermost_) return;
  static_cast<void>(flush());
  batchLives = false;
}

std::vector<FolderSyncFailure> FolderSyncBatch::flush() {
  std::vector<FolderSyncFailure> failures;
  std::vector<NotedSync> syncs = std::move(noted());
  noted().clear();
  for (const NotedSync& sync : syncs) {
    if (const int failure = syncFolder(sync.folder); failure != 0) {
      failures.push_back({sync.folder, sync.file, failure});
    }
  }
  return failures;
}

int syncFolderOrDefer(const std::string& folder, const std::string& file) {
  if (!batchLives) return syncFolder(folder);
  std::vector<NotedSync>& syncs = noted();
  const auto same = [&](const NotedSync& sync) { return sync.folder == folder; };
  const auto found = std::find_if(syncs.begin(), syncs.end(), same);
  if (found == syncs.end()) {
    syncs.push_back({folder, file});
  } else if (found->file.empty()) {
    found->file = file;
  }
  return 0;
}
