#include "console/text/escaped_text.h"

#include <cstdio>

#include "console/text/utf8.h"

namespace {

void appendByteEscapes(std::string& shown, std::string_view bytes) {
  for (const char c : bytes) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(c));
    shown += escape;
  }
}

bool isControl(char32_t character) {
  return character < 0x20 || (character >= 0x7F && character <= 0x9F);
}

}  // namespace

std::string escapeControls(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  while (!text.empty()) {
    const auto first = static_cast<unsigned char>(text.front());
    if (first >= 0x20 && first < 0x7F) {
      shown += text.front();
      text.remove_prefix(1);
      continue;
    }
    const Utf8Prefix prefix = decodeUtf8Prefix(text);
    // A character cut off at the end of the text is as harmless as a malformed byte, and
    // is shown the same way: byte by byte.
    const std::size_t length = prefix.status == Utf8Status::Character ? prefix.length : 1;
    if (prefix.status == Utf8Status::Character && !isControl(prefix.character)) {
      shown += text.substr(0, length);
    } else {
      appendByteEscapes(shown, text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  return shown;
}
