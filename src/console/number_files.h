// Data files of numbers: items separated by commas, blanks or line ends, lines ending in
// CR LF. The writer replaces a file only once everything is written. Only plain files are
// read or written: a pipe, a device or a socket of the name gives error 75 at once.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "console/error_code.h"

// Where a data file of this name is on disk: the name itself when it exists, otherwise
// a file of the current folder whose name differs only in letter case, otherwise the
// name as given. A folder that cannot be read raises its error (57 for a device error),
// mapped as for the access.
std::string resolveFileName(const std::string& name, FileAccess access = FileAccess::Read);

// The hidden name ".NAME.PID.N.tmp" under which a new NAME is written (N counts the tries);
// removeStaleTemporaries knows files by it.
std::string temporaryNameFor(const std::string& name, int attempt);

// Removes the temporaries (".NAME.PID.N.tmp") that writers of processes that no longer run
// left in the current folder when they were killed; returns how many.
int removeStaleTemporaries();

class NumberFileReader {
 public:
  // Error 53 when there is no such file (70, 75, 76 for their causes).
  static NumberFileReader open(const std::string& name);
  NumberFileReader(NumberFileReader&&) noexcept;
  NumberFileReader& operator=(NumberFileReader&&) noexcept;
  ~NumberFileReader();

  // The next item as a 16-bit integer, rounded half to even; error 6 when it does not fit,
  // 62 at the end of the file, 13 for a misused type character.
  std::int16_t readInteger();
  // The next item rounded to the nearest single.
  float readSingle();
  void close();

 private:
  struct State;
  explicit NumberFileReader(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

class NumberFileWriter {
 public:
  // Starts a replacement of the named file (or a new file). Error 75 when the file exists
  // without write permission or is not a plain file. The file on disk changes only at close.
  static NumberFileWriter open(const std::string& name);
  NumberFileWriter(NumberFileWriter&&) noexcept;
  NumberFileWriter& operator=(NumberFileWriter&&) noexcept;
  // Without close the old file stays as it was and nothing new is left behind.
  ~NumberFileWriter();

  // One line: the values with a comma between each two, then CR LF.
  void writeLine(std::span<const std::int16_t> values);
  void writeLine(std::initializer_list<std::int16_t> values);
  // Bytes as they are: an earlier version put back whole.
  void writeBytes(std::string_view bytes);
  // Writes everything to disk and puts it in place of the old file: by a rename, or by a
  // rewrite in place where a rename would not keep the file what it was (more than one
  // name, an owner the program cannot give, a folder it may not write). On failure the old
  // file stays whole and the error code (61 for a full disk, ...) is raised.
  void close();

 private:
  struct State;
  explicit NumberFileWriter(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};
