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
#include <vector>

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

// The most bytes one item may take with its blanks and separators. No number needs more
// than a few dozen; a longer run (a file of zero bytes, blanks without end) cannot be a
// file of this program and is refused with error 23 long before a huge file is read.
inline constexpr std::size_t ItemByteLimit = 4096;

// What the reader was lenient about in an item, as zozizavi-check tells it.
enum class Leniency {
  NotANumber,      // no number at all, or text behind the number: read as the number or 0
  NotWhole,        // an integer read rounded to the nearest whole number
  BeyondRange,     // beyond the 16-bit or the double range: the editor stops with error 6
  MisusedType,     // a misused type character: the editor stops with error 13
  ValuesAfterEnd,  // items behind the last one read, which nothing reads
};

struct LenientItem {
  Leniency kind = Leniency::NotANumber;
  int item = 0;      // counted from 1, the first item of the file
  std::string text;  // the item as written (without zero bytes), cut to ItemTextLimit
  double value = 0;  // what it was read as
  std::size_t length = 0;  // of the whole item, without zero bytes
};
inline constexpr std::size_t ItemTextLimit = 24;

class NumberFileReader {
 public:
  // Error 53 when there is no such file (70, 75, 76 for their causes).
  static NumberFileReader open(const std::string& name);
  // Reads standard input, whatever it is (a pipe, a terminal, a file); named
  // "standard input" in errors.
  static NumberFileReader openStandardInput();
  NumberFileReader(NumberFileReader&&) noexcept;
  NumberFileReader& operator=(NumberFileReader&&) noexcept;
  ~NumberFileReader();

  // The next item as a 16-bit integer, rounded half to even; error 6 when it does not fit,
  // 62 at the end of the file, 13 for a misused type character.
  std::int16_t readInteger();
  // The next item rounded to the nearest single.
  float readSingle();
  void close();

  // From here on every item read leniently is added to report. An item the editor stops
  // at (errors 6 and 13) is added too and read as 0, so that the rest of the file can be
  // checked; error 23 and the end of the file are raised as always.
  void reportLeniency(std::vector<LenientItem>& report);
  // Adds a ValuesAfterEnd item to the report when anything but blanks, separators and
  // zero bytes stands behind the last item read.
  void reportValuesAfterEnd();
  // How many items were read so far.
  int itemsRead() const;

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
