// The display form of numbers on the screen: the sign position (a blank or "-") and the
// digits; singles with at most 7 significant digits, in exponent form when they need it.
#include <charconv>
#include <cmath>
#include <string>

#include "console/text/number_text.h"

namespace {

constexpr int significantDigits = 7;

std::string withSignPosition(bool negative, const std::string& digits) {
  return (negative ? "-" : " ") + digits;
}

// The float's exact decimal value rounded half up to 7 significant digits, trailing zeros
// dropped: value = 0.d1d2... x 10^(exponent + 1), i.e. d1.d2... x 10^exponent.
struct RoundedDigits {
  std::string digits;
  int exponent = 0;
};

RoundedDigits roundToSingleDigits(float magnitude) {
  // A float's exact decimal expansion has fewer than 120 significant digits, so this text
  // is exact and only its first 8 digits matter.
  char text[160];
  const auto result = std::to_chars(text, text + sizeof text, static_cast<double>(magnitude),
                                    std::chars_format::scientific, 120);
  const std::string_view exact(text, static_cast<std::size_t>(result.ptr - text));
  const std::size_t letter = exact.find('e');
  int exponent = 0;
  std::from_chars(exact.data() + letter + (exact[letter + 1] == '+' ? 2 : 1),
                  exact.data() + exact.size(), exponent);

  std::string digits(exact.substr(0, letter));
  std::erase(digits, '.');
  const bool roundUp = digits.size() > significantDigits && digits.at(significantDigits) >= '5';
  digits.resize(significantDigits);
  if (roundUp) {
    int position = significantDigits - 1;
    while (position >= 0 && digits[position] == '9') digits[position--] = '0';
    if (position < 0) {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++exponent;
    } else {
      ++digits[position];
    }
  }
  digits.erase(digits.find_last_not_of('0') + 1);
  return {digits, exponent};
}

std::string exponentForm(const RoundedDigits& rounded) {
  std::string text(1, rounded.digits[0]);
  if (rounded.digits.size() > 1) text.append(".").append(rounded.digits, 1);
  const int exponent = std::abs(rounded.exponent);
  text += rounded.exponent < 0 ? "E-" : "E+";
  if (exponent < 10) text += '0';
  return text + std::to_string(exponent);
}

// Plain notation; no zero stands before the point (".5").
std::string plainForm(const RoundedDigits& rounded) {
  const std::string& digits = rounded.digits;
  const int count = static_cast<int>(digits.size());
  if (rounded.exponent < 0) {
    std::string text(1, '.');
    text.append(static_cast<std::size_t>(-rounded.exponent - 1), '0');
    return text + digits;
  }
  const int wholeDigits = rounded.exponent + 1;
  if (count <= wholeDigits) return digits + std::string(static_cast<std::size_t>(wholeDigits - count), '0');
  return digits.substr(0, static_cast<std::size_t>(wholeDigits)) + "." +
         digits.substr(static_cast<std::size_t>(wholeDigits));
}

}  // namespace

std::string numberText(int value) {
  return numberText(static_cast<long long>(value));
}

std::string numberText(long long value) {
  const bool negative = value < 0;
  // Through unsigned so that the most negative value has a magnitude too.
  const unsigned long long magnitude =
      negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  return withSignPosition(negative, std::to_string(magnitude));
}

std::string numberText(float value) {
  if (std::isnan(value)) return " NaN";
  if (std::isinf(value)) return withSignPosition(value < 0, "INF");
  if (value == 0) return " 0";

  const RoundedDigits rounded = roundToSingleDigits(std::fabs(value));
  const int count = static_cast<int>(rounded.digits.size());
  const int positionsBeforePoint = rounded.exponent + 1;
  const int positionsBehindPoint = count - 1 - rounded.exponent;
  const bool needsExponent =
      positionsBeforePoint > significantDigits || positionsBehindPoint > significantDigits;
  return withSignPosition(std::signbit(value), needsExponent ? exponentForm(rounded) : plainForm(rounded));
}
