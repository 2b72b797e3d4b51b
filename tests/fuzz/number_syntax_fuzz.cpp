// Fuzzes the number syntax with arbitrary bytes: it must never read past the text, never
// give a value that is not a number, and always stop where a terminator or the end stands.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/text/number_syntax.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ParsedNumber parsed = parseNumber(text);
  if (parsed.end > size) __builtin_trap();
  if (!std::isfinite(parsed.value)) __builtin_trap();
  if (parsed.status != NumberStatus::Ok && parsed.value != 0) __builtin_trap();
  // The terminator is never a blank, tab or line feed: those are skipped behind a number.
  if (parsed.end < size) {
    const char next = text[parsed.end];
    if (next == ' ' || next == '\t' || next == '\n') __builtin_trap();
  }
  // What follows a number does not change it: parsing only the consumed part agrees.
  const ParsedNumber again = parseNumber(text.substr(0, parsed.end));
  if (again.end != parsed.end || again.status != parsed.status) __builtin_trap();
  if (again.value != parsed.value) __builtin_trap();
  return 0;
}
