// The program's one UTF-8 decoder, for typed keys, the program's own screen text and folder
// listings alike. It is strict: overlong forms, surrogates and values beyond U+10FFFF are
// no characters. Each byte that does not belong to a character becomes one U+FFFD of its
// own, so it never takes a good neighbour with it and never vanishes without trace.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What a malformed byte becomes: a character above 127, shown as the replacement mark.
constexpr char32_t MalformedByte = U'\uFFFD';

enum class Utf8Status {
  Character,   // the bytes begin with a whole character of `length` bytes
  Incomplete,  // so far they begin a character, but its further bytes are missing
  Malformed,   // the first byte belongs to no character
};

struct Utf8Prefix {
  Utf8Status status;
  char32_t character = 0;
  std::size_t length = 0;
};

// Looks at the character at the start of bytes (which must not be empty).
Utf8Prefix decodeUtf8Prefix(std::string_view bytes);

// All of bytes as code points.
std::u32string decodeUtf8(std::string_view bytes);

// One code point as its UTF-8 bytes.
std::string encodeUtf8(char32_t character);

// The same decoder for bytes that arrive one by one, as from a terminal.
class Utf8Assembler {
 public:
  // The characters the byte completes: none while a character waits for further bytes;
  // usually one; more when the byte shows that the bytes held were no character.
  std::u32string feed(std::uint8_t byte);
  // True while a character waits for its further bytes.
  bool pending() const { return held_ > 0; }
  // No further byte came in time: each byte held becomes one U+FFFD.
  std::u32string flush();

 private:
  std::array<char, 4> bytes_{};
  std::size_t held_ = 0;
};
