// Letter case folded as the program folds it for file names, extensions, typed names and
// keys: only the ASCII letters change. A byte above 127 (part of a UTF-8 name) and every
// character beyond ASCII stay as they are, whatever the locale says.
#pragma once

#include <string_view>

constexpr char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char32_t asciiUpper(char32_t c) { return c >= U'a' && c <= U'z' ? c - U'a' + U'A' : c; }

// The text (a std::string or a std::u32string) with the letters a to z as capitals.
template <typename Text>
Text inAsciiCapitals(Text text) {
  for (auto& c : text) c = asciiUpper(c);
  return text;
}

// Whether two names are the same but for the letter case of a to z.
constexpr bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (asciiUpper(a[i]) != asciiUpper(b[i])) return false;
  }
  return true;
}

// Whether text ends in end, letter case aside: an extension such as ".MOX".
constexpr bool endsWithIgnoringCase(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && equalIgnoringCase(text.substr(text.size() - end.size()), end);
}
