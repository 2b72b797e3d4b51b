// Text from file names and the program's own strings, as the screen's characters.
#pragma once

#include <string>
#include <string_view>

// UTF-8 to code points; a byte that does not begin a valid sequence becomes U+FFFD, so a
// strange file name still shows one mark per bad byte.
std::u32string decodeUtf8(std::string_view bytes);

// One code point as its UTF-8 bytes.
std::string encodeUtf8(char32_t character);
