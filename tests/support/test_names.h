// Names for the cases of parameterized tests.
#pragma once

#include <cctype>
#include <string>

// A test name from a case label: letters and digits kept, everything else '_'.
inline std::string caseName(const char* label) {
  std::string name;
  for (const char* p = label; *p != '\0'; ++p) {
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  }
  return name;
}
