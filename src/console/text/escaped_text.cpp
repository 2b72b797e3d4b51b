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

// The format characters (Unicode category Cf): invisible, yet they reorder or hide what a
// line shows (U+202E turns the rest of a line around, U+200B is a name's invisible part).
constexpr struct {
  char32_t first;
  char32_t last;
} FormatCharacters[] = {
    {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
    {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},
    {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},
    {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
    {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F},
};

bool isControl(char32_t character) {
  if (character < 0x20 || (character >= 0x7F && character <= 0x9F)) return true;
  for (const auto& range : FormatCharacters) {
    if (character >= range.first && character <= range.last) return true;
  }
  return false;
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
