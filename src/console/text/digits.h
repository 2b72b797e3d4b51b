// Whether a text is a plain decimal number: the names of journals and temporaries and the
// parameters of terminal sequences are read by this one rule.
#pragma once

#include <string_view>

// True for one or more of the digits 0 to 9 and nothing else.
constexpr bool allDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}
