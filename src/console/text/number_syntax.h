// The number syntax shared by keyboard entries and data files: decimal numbers with an
// optional exponent (E or D), &H hexadecimal and &O octal, one optional type character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

enum class NumberStatus { Ok, Overflow, TypeMismatch };

struct ParsedNumber {
  double value = 0;
  // Index just after the number, its type character and the blanks, tabs and line feeds
  // behind it: the terminator the caller judges stands here.
  std::size_t end = 0;
  NumberStatus status = NumberStatus::Ok;
  // Whether the text begins with a number at all: a digit, or a radix prefix and a digit.
  bool found = false;
};

// Reads one number from the start of text. Without a digit the value is 0 and only the
// leading blanks and a sign are consumed. Characters above 127 never belong to a number.
ParsedNumber parseNumber(std::string_view text);

// The same syntax read one character at a time, for a text that need not be held whole: a
// data file item of any length is converted in a fixed amount of memory and in one pass.
// Given the characters of a text that starts with no blank, tab or line feed, it gives what
// parseNumber gives for that text.
class NumberScanner {
 public:
  NumberScanner();
  // Takes the next character. False once the number and its type character are complete:
  // nothing after this character can change the result.
  bool take(char c);
  // The number of the characters taken; end counts from the first of them and does not
  // include blanks behind the number.
  ParsedNumber finish() const;

 private:
  enum class State {
    Start, RadixPrefix, RadixDigits, Mantissa, AfterMantissa,
    ExponentSign, ExponentAfterSign, ExponentDigits, Done,
  };
  bool takeMantissa(char c, std::size_t index);
  bool takeAfterMantissa(char c, std::size_t index);
  bool takeExponentDigit(char c, std::size_t index);
  bool takeTypeCharacter(char c, std::size_t index, std::size_t numberEnd);
  void addDigit(char c);

  State state_ = State::Start;
  std::size_t taken_ = 0;
  // Radix numbers.
  bool radix_ = false;
  int base_ = 8;
  double radixValue_ = 0;
  bool radixFound_ = false;
  std::size_t radixEnd_ = 0;
  // Decimal numbers: the first significant digits, and only the count of those beyond.
  bool negative_ = false;
  std::size_t signEnd_ = 0;
  bool started_ = false;
  bool anyDigit_ = false;
  bool sawPoint_ = false;
  std::string significant_;
  long long droppedDigits_ = 0;
  bool droppedNonZero_ = false;
  long long digitsBehindPoint_ = 0;
  std::size_t mantissaEnd_ = 0;
  bool exponentNegative_ = false;
  bool hasExponent_ = false;
  long long exponent_ = 0;
  std::size_t exponentEnd_ = 0;
  // The type character directly behind the number, or 0.
  char typeCharacter_ = 0;
};
