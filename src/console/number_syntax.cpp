// The number syntax of keyboard entries and data files: what counts as a number, where it
// ends and which value it has (formed in double precision; callers round to their type).
#include "console/number_syntax.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// Before a number only these are skipped; a carriage return there is a terminator.
bool isSkippedAround(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Between the characters of a decimal number these are ignored.
bool isIgnoredInside(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The value of c as a digit of the base, or -1. Bytes above 127 are never digits.
int digitValue(char c, int base) {
  int value = -1;
  if (isDecimalDigit(c)) {
    value = c - '0';
  } else if (upper(c) >= 'A' && upper(c) <= 'F') {
    value = upper(c) - 'A' + 10;
  }
  return value < base ? value : -1;
}

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  bool at(std::size_t index, char c) const { return index < text_.size() && text_[index] == c; }
  char charAt(std::size_t index) const { return index < text_.size() ? text_[index] : '\0'; }
  bool inside(std::size_t index) const { return index < text_.size(); }

  std::size_t skipAround(std::size_t index) const {
    while (inside(index) && isSkippedAround(text_[index])) ++index;
    return index;
  }
  std::size_t skipInside(std::size_t index) const {
    while (inside(index) && isIgnoredInside(text_[index])) ++index;
    return index;
  }

 private:
  std::string_view text_;
};

// What a number was made of, before its type character is judged.
struct NumberBody {
  bool found = false;
  double value = 0;
  bool overflow = false;
  bool hasPointOrExponent = false;
  std::size_t end = 0;  // just after the last character that belongs to the number
};

// "&H" hexadecimal, "&O" or "&" octal, starting at the ampersand.
NumberBody parseRadixNumber(const Scanner& scan, std::size_t index) {
  NumberBody body;
  int base = 8;
  std::size_t next = index + 1;
  if (upper(scan.charAt(next)) == 'H') {
    base = 16;
    ++next;
  } else if (upper(scan.charAt(next)) == 'O') {
    ++next;
  }
  while (scan.inside(next) && digitValue(scan.charAt(next), base) >= 0) {
    body.value = body.value * base + digitValue(scan.charAt(next), base);
    body.found = true;
    ++next;
  }
  body.end = next;
  body.overflow = std::isinf(body.value);
  return body;
}

// The double nearest to digits x 10^exponent; overflow when it lies beyond the double range.
void formValue(const std::string& digits, long long exponent, NumberBody& body) {
  const std::size_t firstNonZero = digits.find_first_not_of('0');
  if (firstNonZero == std::string::npos) return;  // all zeros: the value stays 0
  const std::string significant = digits.substr(firstNonZero);
  const std::string text = significant + "e" + std::to_string(exponent);
  double value = 0;
  const auto [ptr, status] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (status == std::errc::result_out_of_range) {
    // Too large or too small for a double; only too large is an error.
    const long long magnitude = static_cast<long long>(significant.size()) + exponent;
    body.overflow = magnitude > 0;
    return;
  }
  body.value = value;
  body.overflow = std::isinf(value);
}

// Sign, digits with at most one point, and an exponent, with blanks, tabs, line feeds and
// carriage returns between the characters ignored.
NumberBody parseDecimalNumber(const Scanner& scan, std::size_t index) {
  constexpr long long exponentLimit = 1'000'000'000;
  NumberBody body;
  const bool hasSign = scan.at(index, '+') || scan.at(index, '-');
  const bool negative = scan.at(index, '-');
  if (hasSign) ++index;
  body.end = index;

  std::string digits;
  long long digitsBehindPoint = 0;
  bool sawPoint = false;
  std::size_t next = index;
  // Blanks count as inside the number only once its first character has come.
  bool started = hasSign;
  for (;;) {
    const std::size_t candidate = started ? scan.skipInside(next) : next;
    started = true;
    const char c = scan.charAt(candidate);
    if (!scan.inside(candidate)) break;
    if (isDecimalDigit(c)) {
      digits += c;
      if (sawPoint) ++digitsBehindPoint;
    } else if (c == '.' && !sawPoint) {
      sawPoint = true;
    } else {
      break;
    }
    next = candidate + 1;
  }
  if (digits.empty()) return body;  // only the sign is consumed
  body.found = true;
  body.end = next;
  body.hasPointOrExponent = sawPoint;

  long long exponent = 0;
  std::size_t letter = scan.skipInside(next);
  if (upper(scan.charAt(letter)) == 'E' || upper(scan.charAt(letter)) == 'D') {
    std::size_t cursor = scan.skipInside(letter + 1);
    bool exponentNegative = false;
    if (scan.at(cursor, '+') || scan.at(cursor, '-')) {
      exponentNegative = scan.at(cursor, '-');
      cursor = scan.skipInside(cursor + 1);
    }
    // Without a digit the letter is no exponent and stays for the caller.
    if (isDecimalDigit(scan.charAt(cursor))) {
      while (isDecimalDigit(scan.charAt(cursor))) {
        exponent = std::min(exponent * 10 + (scan.charAt(cursor) - '0'), exponentLimit);
        body.end = cursor + 1;
        cursor = scan.skipInside(cursor + 1);
      }
      if (exponentNegative) exponent = -exponent;
      body.hasPointOrExponent = true;
    }
  }

  formValue(digits, exponent - digitsBehindPoint, body);
  if (negative) body.value = -body.value;
  return body;
}

bool isWholeInteger(double value) {
  return value == std::trunc(value) && value >= -32768 && value <= 32767;
}

}  // namespace

ParsedNumber parseNumber(std::string_view text) {
  const Scanner scan(text);
  ParsedNumber result;
  const std::size_t start = scan.skipAround(0);
  const NumberBody body =
      scan.at(start, '&') ? parseRadixNumber(scan, start) : parseDecimalNumber(scan, start);
  if (!body.found) {
    result.end = scan.skipAround(scan.at(start, '&') ? start : body.end);
    return result;
  }

  std::size_t end = body.end;
  if (body.overflow) {
    result.status = NumberStatus::Overflow;
  } else {
    result.value = body.value == 0 ? 0 : body.value;  // no negative zero
  }
  const char typeCharacter = scan.charAt(end);
  if (scan.inside(end) && (typeCharacter == '%' || typeCharacter == '&' ||
                           typeCharacter == '!' || typeCharacter == '#')) {
    ++end;
    const bool misused = (typeCharacter == '%' && !isWholeInteger(body.value)) ||
                         (typeCharacter == '&' && body.hasPointOrExponent);
    if (misused && result.status == NumberStatus::Ok) {
      result.status = NumberStatus::TypeMismatch;
      result.value = 0;
    }
  }
  result.end = scan.skipAround(end);
  return result;
}
