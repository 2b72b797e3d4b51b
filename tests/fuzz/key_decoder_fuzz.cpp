// Fuzzes the terminal input path (UTF-8 assembler, then key decoder) with any mix of bytes,
// characters and escape-window timeouts. Every key must be a well-formed PC key text, no
// input may leave the decoding stuck, and after any input a plain letter comes through alone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/terminal/key_decoder.h"

namespace {

// Input bytes: 0xFF is a timeout, 0xFE takes the next three bytes as one character handed
// to the decoder directly (so any code point, valid or not, reaches it), any other byte
// goes through the assembler as terminal input does.
constexpr std::uint8_t TimeoutByte = 0xFF;
constexpr std::uint8_t WideByte = 0xFE;

bool isPcScanCode(char32_t code) {
  return code == 15 || (code >= 16 && code <= 25) || (code >= 30 && code <= 38) ||
         (code >= 44 && code <= 50) || (code >= 59 && code <= 68) || code == 71 || code == 72 ||
         code == 73 || code == 75 || code == 77 || (code >= 79 && code <= 113) ||
         (code >= 115 && code <= 140);
}

bool isWellFormed(const KeyText& key) {
  if (key.size() == 2) return key[0] == 0 && isPcScanCode(key[1]);
  if (key.size() != 1) return false;
  const char32_t c = key[0];
  // Line feed and DEL become Enter and Backspace; invalid code points are no keys.
  return c != 0 && c != '\n' && c != 127 && !(c >= 0xD800 && c <= 0xDFFF) && c <= 0x10FFFF;
}

void check(bool condition) {
  if (!condition) std::abort();
}

void checkKeys(const std::vector<KeyText>& keys) {
  check(keys.size() <= 2);
  for (const KeyText& key : keys) check(isWellFormed(key));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Utf8Assembler assembler;
  KeyDecoder decoder;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == TimeoutByte) {
      for (const char32_t c : assembler.flush()) checkKeys(decoder.feed(c));
      checkKeys(decoder.timeout());
      check(!decoder.pending() && !assembler.pending());
      continue;
    }
    std::u32string characters;
    if (data[i] == WideByte && i + 3 < size) {
      characters += static_cast<char32_t>(data[i + 1]) << 16 |
                    static_cast<char32_t>(data[i + 2]) << 8 | data[i + 3];
      i += 3;
    } else {
      characters = assembler.feed(data[i]);
      // The assembler never holds more than one character's bytes, and every byte it
      // gives up on comes out as a replacement mark.
      check(characters.size() <= 4);
      for (const char32_t c : characters) check(c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF));
      if (data[i] < 0x80) check(!characters.empty() && characters.back() == data[i]);
    }
    for (const char32_t c : characters) {
      const bool wasPending = decoder.pending();
      const std::vector<KeyText> keys = decoder.feed(c);
      checkKeys(keys);
      // Outside a sequence a printable character is a key of its own at once.
      if (!wasPending && c >= 0x20 && c <= 0x7E) {
        check(keys == std::vector<KeyText>{KeyText(1, c)});
      }
    }
  }
  for (const char32_t c : assembler.flush()) checkKeys(decoder.feed(c));
  checkKeys(decoder.timeout());
  check(!decoder.pending());
  check(!assembler.pending());
  check(assembler.feed('x') == U"x");
  check(decoder.feed('x') == std::vector<KeyText>{KeyText(1, U'x')});
  return 0;
}
