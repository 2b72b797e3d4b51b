#include "console/utf8.h"

std::u32string decodeUtf8(std::string_view bytes) {
  std::u32string out;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const std::size_t extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2
                              : (lead >> 3) == 0x1E ? 3 : 4;
    char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    bool valid = extra < 4 && i + extra < bytes.size();
    for (std::size_t k = 1; valid && k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      valid = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    if (valid) {
      out += c;
      i += extra + 1;
    } else {
      out += U'\uFFFD';
      ++i;
    }
  }
  return out;
}
