// The writer of data files of numbers: lines of values with commas between them, each
// ending in CR LF, collected in memory and put in place of the old file only once all of it
// is written. Only plain files are written: a pipe, a device or a socket of the name gives
// error 75 at once.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/files/file_and_owner.h"
#include "console/files/folder_syncs.h"

struct VersionKeeper;

class NumberFileWriter {
 public:
  // Starts a replacement of the named file (or a new file). Error 75 when the file exists
  // without write permission or is not a plain file. The file on disk changes only at close.
  // The bytes the file holds before are kept as an earlier version as versions asks
  // (keepingNoVersions() keeps none). The folders of the rename and of the version are
  // flushed as syncs says: FolderSync::now() for a file saved alone, into the batch of a
  // save of many files. readBefore is the file the caller read under that
  // name earlier (the quit: the workspace file read at start): a file of another user's
  // that is not that very file is never written into, error 75 (ReplacedSinceStartMeaning),
  // as mayWriteIntoFile says. std::nullopt only where the caller read no file of the name
  // (SAVE and EXPORT to a name typed, a restore, a merge's result); no default, so that a
  // save of a file read before cannot forget it.
  static NumberFileWriter open(const std::string& name, VersionKeeper& versions,
                               FolderSync syncs,
                               const std::optional<FileAndOwner>& readBefore);
  // Starts a file that is made new and never takes the place of another, as a new
  // workspace's: nothing is on disk until close, which makes it as createNewFile does
  // (one hidden file, then its name, and only where no file of the name is there).
  static NumberFileWriter openNew(const std::string& name);
  NumberFileWriter(NumberFileWriter&&) noexcept;
  NumberFileWriter& operator=(NumberFileWriter&&) noexcept;
  // Without close the old file stays as it was and nothing new is left behind.
  ~NumberFileWriter();

  // One line: the values with a comma between each two, then CR LF.
  void writeLine(std::span<const std::int16_t> values);
  void writeLine(std::initializer_list<std::int16_t> values);
  // Bytes as they are: an earlier version put back whole.
  void writeBytes(std::string_view bytes);
  // Keeps the old file's bytes as a version now, with the content written so far, instead
  // of at close: a quit keeps the versions of all its files first, makes them last on disk
  // together, and only then replaces any file. Nothing more may be written after it.
  void keepEarlierVersionNow();
  // Writes everything to disk and puts it in place of the old file: by a rename, or by a
  // rewrite in place where a rename would not keep the file what it was (more than one
  // name, an owner the program cannot give, a folder it may not write). On failure the old
  // file stays whole and the error code (61 for a full disk, ...) is raised. False only
  // for a writer of openNew that found a file of the name (in any letter case) there,
  // which it leaves as it was.
  bool close();

 private:
  struct State;
  explicit NumberFileWriter(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};
