#include "console/text/utf8.h"

namespace {

// The bytes a character starting with lead has in all, and the range its second byte
// must lie in: the narrower ranges after E0, ED, F0 and F4 keep out overlong forms,
// surrogates and values beyond U+10FFFF. Zero length: the byte begins no character.
struct LeadByte {
  std::size_t length;
  unsigned char secondLow;
  unsigned char secondHigh;
};

LeadByte leadByte(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

}  // namespace

Utf8Prefix decodeUtf8Prefix(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return {Utf8Status::Character, lead, 1};
  const LeadByte form = leadByte(lead);
  if (form.length == 0) return {Utf8Status::Malformed};
  char32_t value = lead & (0x7F >> form.length);
  for (std::size_t k = 1; k < form.length; ++k) {
    if (k >= bytes.size()) return {Utf8Status::Incomplete};
    const auto next = static_cast<unsigned char>(bytes[k]);
    const unsigned char low = k == 1 ? form.secondLow : 0x80;
    const unsigned char high = k == 1 ? form.secondHigh : 0xBF;
    if (next < low || next > high) return {Utf8Status::Malformed};
    value = (value << 6) | (next & 0x3F);
  }
  return {Utf8Status::Character, value, form.length};
}

std::u32string decodeUtf8(std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const Utf8Prefix prefix = decodeUtf8Prefix(bytes);
    if (prefix.status == Utf8Status::Character) {
      out += prefix.character;
      bytes.remove_prefix(prefix.length);
    } else {
      out += MalformedByte;
      bytes.remove_prefix(1);
    }
  }
  return out;
}

std::string encodeUtf8(char32_t character) {
  std::string out;
  if (character < 0x80) {
    out += static_cast<char>(character);
  } else if (character < 0x800) {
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

std::u32string Utf8Assembler::feed(std::uint8_t byte) {
  std::u32string out;
  bytes_[held_++] = static_cast<char>(byte);
  // Bytes are looked at as they come, so a held prefix is never longer than a character.
  while (held_ > 0) {
    const Utf8Prefix prefix = decodeUtf8Prefix(std::string_view(bytes_.data(), held_));
    if (prefix.status == Utf8Status::Incomplete) break;
    std::size_t used = prefix.length;
    if (prefix.status == Utf8Status::Character) {
      out += prefix.character;
    } else {
      // The first byte is no character; the ones behind it may begin one.
      out += MalformedByte;
      used = 1;
    }
    for (std::size_t i = used; i < held_; ++i) bytes_[i - used] = bytes_[i];
    held_ -= used;
  }
  return out;
}

std::u32string Utf8Assembler::flush() {
  std::u32string out(held_, MalformedByte);
  held_ = 0;
  return out;
}
