// Fuzzes the data file reader: the input becomes a file, read item by item with integer
// and single reads in turn until its end. Only the file errors may come out, every read
// takes at least one byte, and the end of the file always comes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "console/error_code.h"
#include "console/number_files.h"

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

  NumberFileReader reader = NumberFileReader::open(inputFile());
  // Every read that does not reach the end consumes a byte, so size + 1 reads end it.
  for (std::size_t read = 0; read <= size + 1; ++read) {
    try {
      if (read % 2 == 0) {
        reader.readInteger();
      } else {
        reader.readSingle();
      }
    } catch (const ErrorCode& failure) {
      if (failure.code() == error::InputPastEnd) {
        reader.close();
        return 0;
      }
      // A bad item is skipped like any other; the next read goes on behind it.
      if (failure.code() != error::Overflow && failure.code() != error::TypeMismatch) __builtin_trap();
    }
  }
  __builtin_trap();
}
