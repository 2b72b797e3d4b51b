// Fuzzes the data file reader: the input becomes a file, read item by item with integer
// and single reads in turn until its end. Only the file errors may come out, every read
// takes at least one byte, and the end of the file always comes. A second pass reads it
// with a leniency report: then only the end and error 23 may come out, and the report
// names items in the order they were read, none beyond the count.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "console/files/number_file_reader.h"
#include "console/text/error_code.h"

namespace {

// The one file the runs write their input to, removed when the fuzzer ends.
struct InputFile {
  std::string path = (std::filesystem::temp_directory_path() /
                      ("number-file-fuzz-" + std::to_string(::getpid()) + ".dat"))
                         .string();
  ~InputFile() { std::remove(path.c_str()); }
};

const std::string& inputFile() {
  static const InputFile file;
  return file.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(inputFile().c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);

  {
    NumberFileReader reader = NumberFileReader::open(inputFile());
    // Every read that does not reach the end consumes a byte, so size + 1 reads end it.
    bool ended = false;
    for (std::size_t read = 0; read <= size + 1 && !ended; ++read) {
      try {
        if (read % 2 == 0) {
          reader.readInteger();
        } else {
          reader.readSingle();
        }
      } catch (const ErrorCode& failure) {
        // A bad item is skipped like any other; the next read goes on behind it.
        ended = failure.code() == error::InputPastEnd || failure.code() == error::LineBufferOverflow;
        if (!ended && failure.code() != error::Overflow && failure.code() != error::TypeMismatch) {
          __builtin_trap();
        }
      }
    }
    if (!ended) __builtin_trap();
  }

  NumberFileReader reader = NumberFileReader::open(inputFile());
  std::vector<LenientItem> report;
  reader.reportLeniency(report);
  const std::size_t stopAt = size % 150;  // a record of any length, the end of the file or not
  for (std::size_t read = 0; read < stopAt; ++read) {
    try {
      reader.readInteger();
    } catch (const ErrorCode& failure) {
      if (failure.code() != error::InputPastEnd && failure.code() != error::LineBufferOverflow) {
        __builtin_trap();
      }
      return 0;
    }
  }
  reader.reportValuesAfterEnd();
  int previous = 0;
  for (const LenientItem& item : report) {
    if (item.item <= previous || item.item > reader.itemsRead()) __builtin_trap();
    if (item.text.size() > ItemTextLimit) __builtin_trap();
    previous = item.item;
  }
  return 0;
}
