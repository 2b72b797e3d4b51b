/*
 * Flushes a folder at once, or notes it in a batch whose flush passes each noted folder to
 * syncFolder and gathers the failures.
 */
#include "console/files/folder_syncs.h"

#include <algorithm>

#include "console/files/file_steps.h"

FolderSyncBatch::~FolderSyncBatch() { static_cast<void>(flush()); }

void FolderSyncBatch::note(const std::string& folder, const std::string& file) {
  const auto same = [&](const Noted& noted) { return noted.folder == folder; };
  const auto found = std::find_if(noted_.begin(), noted_.end(), same);
  if (found == noted_.end()) {
    noted_.push_back({folder, file});
  } else if (found->file.empty()) {
    // A folder first noted without a file takes the first name given later.
    found->file = file;
  }
}

std::vector<FolderSyncFailure> FolderSyncBatch::flush() {
  std::vector<FolderSyncFailure> failures;
  // Taking the list out first keeps the destructor from flushing these folders again.
  std::vector<Noted> syncs = std::move(noted_);
  noted_.clear();
  for (const Noted& sync : syncs) {
    if (const int failure = syncFolder(sync.folder); failure != 0) {
      failures.push_back({sync.folder, sync.file, failure});
    }
  }
  return failures;
}

int FolderSync::syncOrDefer(const std::string& folder, const std::string& file) const {
  if (batch_ == nullptr) return syncFolder(folder);
  batch_->note(folder, file);
  // Here 0 means only noted; a failure appears in what flush returns.
  return 0;
}
