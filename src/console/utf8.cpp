/*
 * Converts between UTF-8 bytes and code points, six bits per continuation byte, keeping no state
 * between calls.
 */
#include "console/utf8.h"

std::u32string decodeUtf8(std::string_view bytes) {
  std::u32string out;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    // Counts the bytes that must follow the lead; 4 marks a byte that can start no sequence, such
    // as a stray 0x80.
    const std::size_t extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2
                              : (lead >> 3) == 0x1E ? 3 : 4;
    char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    // Tested before the loop, so a sequence cut short by the end is never read past it.
    bool valid = extra < 4 && i + extra < bytes.size();
    for (std::size_t k = 1; valid && k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      valid = (next & 0xC0) == 0x80;
      // E2 82 AC grows from 0x2 to 0x82 to 0x20AC.
      c = (c << 6) | (next & 0x3F);
    }
    if (valid) {
      out += c;
      i += extra + 1;
    } else {
      out += U'\uFFFD';
      // Only the lead is skipped, so E2 41 still yields 'A' after the mark.
      ++i;
    }
  }
  return out;
}

std::string encodeUtf8(char32_t character) {
  std::string out;
  if (character < 0x80) {
    out += static_cast<char>(character);
  } else if (character < 0x800) {
    // 0xE9 splits into 0x3 and 0x29, giving C3 A9.
    out += static_cast<char>(0xC0 | (character >> 6));
    out += static_cast<char>(0x80 | (character & 0x3F));
  } else if (character < 0x10000) {
    out += static_cast<char>(0xE0 | (character >> 12));
    out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (character & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (character >> 18));
    out += static_cast<char>(0x80 | ((character >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (character & 0x3F));
  }
  return out;
}
