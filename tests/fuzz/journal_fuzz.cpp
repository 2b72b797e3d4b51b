// Fuzzes the journal's reader with arbitrary bytes, as another user may plant them under a
// journal's name: it never reads past the text, and it takes for a journal to apply only one
// that ends in the checksum of all it holds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "console/journal/journal_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<Journal> journal = parseJournal(text);
  if (!journal || !journal->whole || journal->damaged || journal->format != 2) return 0;
  if (journal->content.size() > size || journal->name.size() > size) __builtin_trap();
  if (text.find(journal->content) == std::string_view::npos) __builtin_trap();
  // The text ends in "sum XXXXXXXX" LF "end" LF, the checksum of every byte before it.
  constexpr std::size_t Tail = 17;
  if (size < Tail || text.substr(size - Tail, 4) != "sum " || !text.ends_with("\nend\n")) {
    __builtin_trap();
  }
  char expected[16];
  std::snprintf(expected, sizeof expected, "%08x", checksumOf(text.substr(0, size - Tail)));
  if (text.substr(size - Tail + 4, 8) != expected) __builtin_trap();
  return 0;
}
