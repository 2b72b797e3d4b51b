// The one UTF-8 decoder: the same bytes give the same characters whether they come at once
// (screen text, folder names) or byte by byte from the terminal. Strict: overlong forms,
// surrogates and values beyond U+10FFFF are malformed, and every malformed byte becomes
// one U+FFFD of its own.
#include "console/text/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr char32_t R = MalformedByte;

struct Utf8Case {
  const char* name;
  std::string bytes;
  std::u32string expected;
};

const std::vector<Utf8Case> Utf8Cases = {
    {"ASCII and controls", std::string("a\x1b\x03\x00z", 5), std::u32string(U"a\x1b\x03\0z", 5)},
    {"two bytes", "\xc3\xa9", U"\u00e9"},
    {"smallest two-byte character", "\xc2\x80", U"\u0080"},
    {"C1 control", "\xc2\x9f", U"\u009f"},
    {"three bytes", "\xe2\x82\xac", U"\u20ac"},
    {"smallest three-byte character", "\xe0\xa0\x80", U"\u0800"},
    {"last before the surrogates", "\xed\x9f\xbf", U"\ud7ff"},
    {"first after the surrogates", "\xee\x80\x80", U"\ue000"},
    {"four bytes", "\xf0\x9f\x98\x80", U"\U0001F600"},
    {"largest code point", "\xf4\x8f\xbf\xbf", U"\U0010FFFF"},
    {"Latin-1 byte of an 8-bit terminal", "caf\xe9", {'c', 'a', 'f', R}},
    {"Latin-1 byte after eight letters", "abcdefgh\xe9", {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', R}},
    {"byte that never occurs, then a letter", "\xff" "a", {R, 'a'}},
    {"stray continuation bytes", "\x80\xbfz", {R, R, 'z'}},
    {"character cut off by a letter", "\xe2\x82z", {R, R, 'z'}},
    {"character cut off by a new one", "\xe2\xc3\xa9", {R, U'\u00e9'}},
    {"two-byte overlong", "\xc0\x80\xc1\xbf", {R, R, R, R}},
    {"three-byte overlong", "\xe0\x80\x80x", {R, R, R, 'x'}},
    {"four-byte overlong", "\xf0\x8f\xbf\xbf", {R, R, R, R}},
    {"surrogate", "\xed\xa0\x80x", {R, R, R, 'x'}},
    {"beyond the last code point", "\xf4\x90\x80\x80", {R, R, R, R}},
    {"lead bytes that never occur", "\xf5\x80\xfe", {R, R, R}},
    {"malformed byte inside an escape sequence", "\x1b[\xff" "A", {0x1B, '[', R, 'A'}},
    {"unfinished at the end", "ok\xf0\x9f\x98", {'o', 'k', R, R, R}},
};

TEST(Utf8, DecodesWholeTexts) {
  for (const Utf8Case& c : Utf8Cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decodeUtf8(c.bytes), c.expected);
  }
}

// The terminal's bytes come one at a time; when input stops, what waits is flushed.
TEST(Utf8, AssemblesTheSameCharactersByteByByte) {
  for (const Utf8Case& c : Utf8Cases) {
    SCOPED_TRACE(c.name);
    Utf8Assembler assembler;
    std::u32string characters;
    for (const char byte : c.bytes) characters += assembler.feed(static_cast<std::uint8_t>(byte));
    characters += assembler.flush();
    EXPECT_EQ(characters, c.expected);
    EXPECT_FALSE(assembler.pending());
  }
}

TEST(Utf8, AnUnfinishedCharacterWaitsForItsBytesUntilFlushed) {
  Utf8Assembler assembler;
  EXPECT_EQ(assembler.feed(0xE2), U"");
  EXPECT_EQ(assembler.feed(0x82), U"");
  EXPECT_TRUE(assembler.pending());
  EXPECT_EQ(assembler.flush(), (std::u32string{R, R}));
  EXPECT_FALSE(assembler.pending());
  // The byte that would have finished it is a stray now.
  EXPECT_EQ(assembler.feed(0xAC), (std::u32string{R}));
  EXPECT_EQ(assembler.feed('k'), U"k");
}

// Every character the encoder writes reads back as itself.
TEST(Utf8, EncodedCharactersDecodeBack) {
  for (const char32_t c : {U'\0', U'A', U'\u007f', U'\u0080', U'\u07ff', U'\u0800', U'\ud7ff',
                           U'\ue000', U'\ufffd', U'\U00010000', U'\U0010FFFF'}) {
    EXPECT_EQ(decodeUtf8(encodeUtf8(c)), std::u32string(1, c)) << static_cast<unsigned>(c);
  }
}

}  // namespace
