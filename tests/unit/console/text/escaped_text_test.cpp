// Names and items from outside reach a terminal only with their control characters and
// stray bytes escaped: an escape sequence in a planted file name must not clear the screen
// or retitle the window, while a name in another script still reads as itself.
#include "console/text/escaped_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct EscapeCase {
  const char* what;
  std::string text;
  std::string shown;
};

const EscapeCase EscapeCases[] = {
    {"plain name", "ZARVDAT1.DAT", "ZARVDAT1.DAT"},
    {"blanks, quotes and backslashes stay", "a b\"c\\d'", "a b\"c\\d'"},
    {"escape sequence", "A\x1b[2JB", "A\\x1B[2JB"},
    {"window title", "\x1b]0;owned\x07", "\\x1B]0;owned\\x07"},
    {"line feed, return, tab", "a\nb\rc\td", "a\\x0Ab\\x0Dc\\x09d"},
    {"zero byte", std::string("a\0b", 3), "a\\x00b"},
    {"delete", "a\x7f", "a\\x7F"},
    {"C1 control as UTF-8", "a\xc2\x9b" "2J", "a\\xC2\\x9B2J"},
    {"C1 control as a lone byte", "a\x9b" "2J", "a\\x9B2J"},
    {"letters beyond ASCII", "M\xc3\xbcller \xe2\x82\xac", "M\xc3\xbcller \xe2\x82\xac"},
    {"a bidi override", "evil\xe2\x80\xaeVRZ.exe", "evil\\xE2\\x80\\xAEVRZ.exe"},
    {"a zero-width space and a byte order mark", "A\xe2\x80\x8b" "B\xef\xbb\xbf",
     "A\\xE2\\x80\\x8BB\\xEF\\xBB\\xBF"},
    {"a tag character", "T\xf3\xa0\x80\x81", "T\\xF3\\xA0\\x80\\x81"},
    {"a letter beside the format characters stays", "\xe2\x80\x90", "\xe2\x80\x90"},
    {"four-byte character", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
    {"Latin-1 byte", "caf\xe9", "caf\\xE9"},
    {"character cut off at the end", "ab\xe2\x82", "ab\\xE2\\x82"},
    {"overlong form", "\xc0\xaf", "\\xC0\\xAF"},
    {"empty", "", ""},
};

TEST(EscapedText, ControlCharactersAndStrayBytesAreEscapedOthersStay) {
  for (const EscapeCase& c : EscapeCases) {
    EXPECT_EQ(escapeControls(c.text), c.shown) << c.what;
  }
}

}  // namespace
