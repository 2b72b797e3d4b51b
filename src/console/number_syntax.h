// The number syntax shared by keyboard entries and data files: decimal numbers with an
// optional exponent (E or D), &H hexadecimal and &O octal, one optional type character.
#pragma once

#include <cstddef>
#include <string_view>

enum class NumberStatus { Ok, Overflow, TypeMismatch };

struct ParsedNumber {
  double value = 0;
  // Index just after the number, its type character and the blanks, tabs and line feeds
  // behind it: the terminator the caller judges stands here.
  std::size_t end = 0;
  NumberStatus status = NumberStatus::Ok;
};

// Reads one number from the start of text. Without a digit the value is 0 and only the
// leading blanks and a sign are consumed. Characters above 127 never belong to a number.
ParsedNumber parseNumber(std::string_view text);
