// The reader of data files of numbers: items separated by commas, blanks or line ends, read
// one by one as integers or singles. Only plain files are read: a pipe, a device or a
// socket of the name gives error 75 at once.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/files/file_and_owner.h"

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
  // Reads bytes held in memory (a file read once already), named name in errors.
  static NumberFileReader openBytes(const std::string& name, std::string bytes);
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
  // The file as found on disk (the name in its own letter case), or "standard input".
  const std::string& fileName() const;
  // The file read, as it was when it was opened (after its links); none for standard input
  // or bytes in memory.
  std::optional<FileAndOwner> fileAndOwner() const;

 private:
  struct State;
  explicit NumberFileReader(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};
