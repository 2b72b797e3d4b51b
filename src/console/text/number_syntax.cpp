// The number syntax of keyboard entries and data files: what counts as a number, where it
// ends and which value it has (formed in double precision; callers round to their type).
// The text is read one character at a time and only the first significant digits are kept:
// beyond them a digit counts only for the magnitude and for whether it is zero, which is
// all the correctly rounded double of the whole digit string depends on.
#include "console/text/number_syntax.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "console/text/ascii_case.h"

namespace {

// A decimal number halfway between two doubles has at most 767 significant digits, so the
// first 800 and whether any later digit is not zero fix the nearest double.
constexpr std::size_t keptDigits = 800;
constexpr long long exponentLimit = 1'000'000'000;

// Before a number only these are skipped; a carriage return there is a terminator.
bool isSkippedAround(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Between the characters of a decimal number these are ignored.
bool isIgnoredInside(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

bool isTypeCharacter(char c) { return c == '%' || c == '&' || c == '!' || c == '#'; }

// The value of c as a digit of the base, or -1. Bytes above 127 are never digits.
int digitValue(char c, int base) {
  int value = -1;
  if (isDecimalDigit(c)) {
    value = c - '0';
  } else if (asciiUpper(c) >= 'A' && asciiUpper(c) <= 'F') {
    value = asciiUpper(c) - 'A' + 10;
  }
  return value < base ? value : -1;
}

std::size_t skipAround(std::string_view text, std::size_t index) {
  while (index < text.size() && isSkippedAround(text[index])) ++index;
  return index;
}

bool isWholeInteger(double value) {
  return value == std::trunc(value) && value >= -32768 && value <= 32767;
}

struct FormedValue {
  double value = 0;
  bool overflow = false;
};

// The double nearest to significant x 10^exponent, where dropped more digits followed the
// kept ones (droppedNonZero when one of them was not zero); overflow beyond the double range.
FormedValue formValue(const std::string& significant, long long dropped, bool droppedNonZero,
                      long long exponent) {
  FormedValue formed;
  if (significant.empty()) return formed;  // all zeros: the value stays 0
  std::string text = significant;
  long long scale = exponent + dropped;
  // One digit 1 in place of the dropped ones lies strictly between the same neighbours.
  if (droppedNonZero) {
    text += '1';
    --scale;
  }
  text += 'e';
  text += std::to_string(scale);
  double value = 0;
  const auto [ptr, status] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (status == std::errc::result_out_of_range) {
    // Too large or too small for a double; only too large is an error.
    const long long magnitude = static_cast<long long>(significant.size()) + dropped + exponent;
    formed.overflow = magnitude > 0;
    return formed;
  }
  formed.value = value;
  formed.overflow = std::isinf(value);
  return formed;
}

}  // namespace

// The digits grow as they come: the usual short item fits in the string itself and needs
// no allocation, and a long one still stops at keptDigits.
NumberScanner::NumberScanner() = default;

void NumberScanner::addDigit(char c) {
  anyDigit_ = true;
  if (sawPoint_) ++digitsBehindPoint_;
  if (significant_.empty() && c == '0') return;  // a leading zero
  if (significant_.size() < keptDigits) {
    significant_ += c;
  } else {
    ++droppedDigits_;
    if (c != '0') droppedNonZero_ = true;
  }
}

bool NumberScanner::takeTypeCharacter(char c, std::size_t index, std::size_t numberEnd) {
  // A type character counts only directly behind the number.
  if (index == numberEnd && isTypeCharacter(c)) typeCharacter_ = c;
  state_ = State::Done;
  return false;
}

// Sign, digits with at most one point: blanks count as inside the number only once its
// first character has come.
bool NumberScanner::takeMantissa(char c, std::size_t index) {
  if (started_ && isIgnoredInside(c)) return true;
  started_ = true;
  if (isDecimalDigit(c)) {
    addDigit(c);
    mantissaEnd_ = index + 1;
    return true;
  }
  if (c == '.' && !sawPoint_) {
    sawPoint_ = true;
    mantissaEnd_ = index + 1;
    return true;
  }
  if (!anyDigit_) {  // only the sign is consumed
    state_ = State::Done;
    return false;
  }
  state_ = State::AfterMantissa;
  return takeAfterMantissa(c, index);
}

bool NumberScanner::takeAfterMantissa(char c, std::size_t index) {
  if (isIgnoredInside(c)) return true;
  if (asciiUpper(c) == 'E' || asciiUpper(c) == 'D') {
    state_ = State::ExponentSign;
    return true;
  }
  return takeTypeCharacter(c, index, mantissaEnd_);
}

bool NumberScanner::takeExponentDigit(char c, std::size_t index) {
  if (isDecimalDigit(c)) {
    hasExponent_ = true;
    exponent_ = std::min(exponent_ * 10 + (c - '0'), exponentLimit);
    exponentEnd_ = index + 1;
    state_ = State::ExponentDigits;
    return true;
  }
  if (isIgnoredInside(c)) return true;
  if (!hasExponent_) {
    // Without a digit the letter is no exponent, and what stands at the number's end is
    // a blank or the letter: no type character.
    state_ = State::Done;
    return false;
  }
  return takeTypeCharacter(c, index, exponentEnd_);
}

bool NumberScanner::take(char c) {
  const std::size_t index = taken_++;
  switch (state_) {
    case State::Start:
      if (c == '&') {
        radix_ = true;
        state_ = State::RadixPrefix;
        return true;
      }
      state_ = State::Mantissa;
      if (c == '+' || c == '-') {
        negative_ = c == '-';
        signEnd_ = index + 1;
        started_ = true;
        return true;
      }
      return takeMantissa(c, index);
    case State::RadixPrefix:
      state_ = State::RadixDigits;
      if (asciiUpper(c) == 'H') {
        base_ = 16;
        return true;
      }
      if (asciiUpper(c) == 'O') return true;
      [[fallthrough]];
    case State::RadixDigits:
      if (digitValue(c, base_) >= 0) {
        radixValue_ = radixValue_ * base_ + digitValue(c, base_);
        radixFound_ = true;
        radixEnd_ = index + 1;
        return true;
      }
      if (!radixFound_) {
        state_ = State::Done;
        return false;
      }
      return takeTypeCharacter(c, index, radixEnd_);
    case State::Mantissa:
      return takeMantissa(c, index);
    case State::AfterMantissa:
      return takeAfterMantissa(c, index);
    case State::ExponentSign:
      if (isIgnoredInside(c)) return true;
      if (c == '+' || c == '-') {
        exponentNegative_ = c == '-';
        state_ = State::ExponentAfterSign;
        return true;
      }
      return takeExponentDigit(c, index);
    case State::ExponentAfterSign:
    case State::ExponentDigits:
      return takeExponentDigit(c, index);
    case State::Done:
      return false;
  }
  return false;
}

ParsedNumber NumberScanner::finish() const {
  ParsedNumber result;
  double value = 0;
  bool overflow = false;
  bool hasPointOrExponent = false;
  std::size_t end = 0;
  if (radix_) {
    if (!radixFound_) return result;  // nothing consumed, not even the ampersand
    result.found = true;
    value = radixValue_;
    overflow = std::isinf(value);
    end = radixEnd_;
  } else {
    if (!anyDigit_) {
      result.end = signEnd_;
      return result;
    }
    result.found = true;
    hasPointOrExponent = sawPoint_ || hasExponent_;
    const long long exponent = exponentNegative_ ? -exponent_ : exponent_;
    const FormedValue formed = formValue(significant_, droppedDigits_, droppedNonZero_,
                                         exponent - digitsBehindPoint_);
    value = negative_ ? -formed.value : formed.value;
    overflow = formed.overflow;
    end = hasExponent_ ? exponentEnd_ : mantissaEnd_;
  }

  if (overflow) {
    result.status = NumberStatus::Overflow;
  } else {
    result.value = value == 0 ? 0 : value;  // no negative zero
  }
  if (typeCharacter_ != 0) {
    ++end;
    const bool misused = (typeCharacter_ == '%' && !isWholeInteger(value)) ||
                         (typeCharacter_ == '&' && hasPointOrExponent);
    if (misused && result.status == NumberStatus::Ok) {
      result.status = NumberStatus::TypeMismatch;
      result.value = 0;
    }
  }
  result.end = end;
  return result;
}

ParsedNumber parseNumber(std::string_view text) {
  const std::size_t start = skipAround(text, 0);
  NumberScanner scanner;
  for (std::size_t index = start; index < text.size(); ++index) {
    if (!scanner.take(text[index])) break;
  }
  ParsedNumber result = scanner.finish();
  result.end = skipAround(text, start + result.end);
  return result;
}
