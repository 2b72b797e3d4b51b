// The number syntax: which characters make a number, where it ends, its value and the two
// errors (overflow beyond the double range, a misused type character).
#include "console/text/number_syntax.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>

namespace {

struct SyntaxCase {
  std::string text;
  double value;
  std::size_t end;
  NumberStatus status = NumberStatus::Ok;
};

void PrintTo(const SyntaxCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class NumberSyntax : public ::testing::TestWithParam<SyntaxCase> {};

TEST_P(NumberSyntax, ValueEndAndStatus) {
  const SyntaxCase& c = GetParam();
  const ParsedNumber parsed = parseNumber(c.text);
  EXPECT_EQ(parsed.status, c.status);
  if (c.status == NumberStatus::Ok) {
    EXPECT_EQ(parsed.value, c.value);
  }
  EXPECT_EQ(parsed.end, c.end);
}

// Keyboard entries and the whitespace rules: skipped before, ignored inside, skipped behind
// (a carriage return only inside).
INSTANTIATE_TEST_SUITE_P(Decimal, NumberSyntax, ::testing::Values(
    SyntaxCase{"", 0, 0},
    SyntaxCase{"   ", 0, 3},
    SyntaxCase{"7", 7, 1},
    SyntaxCase{"  7  ", 7, 5},
    SyntaxCase{"+7", 7, 2},
    SyntaxCase{"-5", -5, 2},
    SyntaxCase{"- 5", -5, 3},
    SyntaxCase{"1 2", 12, 3},
    SyntaxCase{"\t\n1\t2\n3\r4", 1234, 9},
    SyntaxCase{"\r5", 0, 0},
    SyntaxCase{"-\r5", -5, 3},
    SyntaxCase{" \r5", 0, 1},
    SyntaxCase{"5\r", 5, 1},
    SyntaxCase{"5 \r", 5, 2},
    SyntaxCase{".5", 0.5, 2},
    SyntaxCase{"-.5", -0.5, 3},
    SyntaxCase{"5.", 5, 2},
    SyntaxCase{"1.2.3", 1.2, 3},
    SyntaxCase{"0.1", 0.1, 3},
    SyntaxCase{"123456789012345678901234567890", 123456789012345678901234567890.0, 30},
    SyntaxCase{"12abc", 12, 2},
    SyntaxCase{"7,8", 7, 1},
    SyntaxCase{"1 2 %", 12, 4}));

// No digit: the value is 0 and only blanks and a sign are consumed.
INSTANTIATE_TEST_SUITE_P(NoDigit, NumberSyntax, ::testing::Values(
    SyntaxCase{"abc", 0, 0},
    SyntaxCase{"  abc", 0, 2},
    SyntaxCase{".", 0, 0},
    SyntaxCase{"-", 0, 1},
    SyntaxCase{"- ", 0, 2},
    SyntaxCase{"-x", 0, 1},
    SyntaxCase{"--5", 0, 1},
    SyntaxCase{".E3", 0, 0},
    SyntaxCase{"%", 0, 0},
    SyntaxCase{"\xC2\xB2", 0, 0},
    SyntaxCase{"1\xB9", 1, 1}));

INSTANTIATE_TEST_SUITE_P(Exponent, NumberSyntax, ::testing::Values(
    SyntaxCase{"1e2", 100, 3},
    SyntaxCase{"1E3", 1000, 3},
    SyntaxCase{"1D3", 1000, 3},
    SyntaxCase{"1d-2", 0.01, 4},
    SyntaxCase{"2.5E+1", 25, 6},
    SyntaxCase{"1 E 2", 100, 5},
    SyntaxCase{"1E", 1, 1},
    SyntaxCase{"1E+", 1, 1},
    SyntaxCase{"1Ex", 1, 1},
    SyntaxCase{"1E-400", 0, 6},
    SyntaxCase{"1E308", 1e308, 5},
    SyntaxCase{"0." + std::string(399, '0') + "1E700", 1e300, 406}));

INSTANTIATE_TEST_SUITE_P(Radix, NumberSyntax, ::testing::Values(
    SyntaxCase{"&H1F", 31, 4},
    SyntaxCase{"&h1f", 31, 4},
    SyntaxCase{"&H10", 16, 4},
    SyntaxCase{"  &HFFFF ", 65535, 9},
    SyntaxCase{"&O17", 15, 4},
    SyntaxCase{"&o7", 7, 3},
    SyntaxCase{"&17", 15, 3},
    SyntaxCase{"&18", 1, 2},
    SyntaxCase{"&H", 0, 0},
    SyntaxCase{"&", 0, 0},
    SyntaxCase{"&Hxyz", 0, 0},
    SyntaxCase{"-&H10", 0, 1}));

// A type character counts only directly behind the number.
INSTANTIATE_TEST_SUITE_P(TypeCharacter, NumberSyntax, ::testing::Values(
    SyntaxCase{"5%", 5, 2},
    SyntaxCase{"-32768%", -32768, 7},
    SyntaxCase{"32767.0%", 32767, 8},
    SyntaxCase{"2.5%", 0, 4, NumberStatus::TypeMismatch},
    SyntaxCase{"40000%", 0, 6, NumberStatus::TypeMismatch},
    SyntaxCase{"-32769%", 0, 7, NumberStatus::TypeMismatch},
    SyntaxCase{"5&", 5, 2},
    SyntaxCase{"70000&", 70000, 6},
    SyntaxCase{"1.5&", 0, 4, NumberStatus::TypeMismatch},
    SyntaxCase{"1E3&", 0, 4, NumberStatus::TypeMismatch},
    SyntaxCase{"&H10&", 16, 5},
    SyntaxCase{"2.5!", 2.5, 4},
    SyntaxCase{"2.5# ", 2.5, 5},
    SyntaxCase{"5 %", 5, 2},
    SyntaxCase{"5%%", 5, 2}));

INSTANTIATE_TEST_SUITE_P(Overflow, NumberSyntax, ::testing::Values(
    SyntaxCase{"1E309", 0, 5, NumberStatus::Overflow},
    SyntaxCase{"-1E309", 0, 6, NumberStatus::Overflow},
    SyntaxCase{"1E99999999999999999999", 0, 22, NumberStatus::Overflow},
    SyntaxCase{std::string(400, '9'), 0, 400, NumberStatus::Overflow},
    SyntaxCase{"&H" + std::string(300, 'F'), 0, 302, NumberStatus::Overflow},
    SyntaxCase{"1E309%", 0, 6, NumberStatus::Overflow}));

// Items far longer than any double needs: only the first 800 significant digits are kept,
// the rest counts for the magnitude and for whether it is zero, and the value is the same
// as that of the whole digit string.
const std::string manyZeros(100000, '0');
// Builds an item from pieces by appending, which keeps GCC's overlap check quiet at -O3.
std::string joined(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (const std::string_view piece : pieces) text.append(piece);
  return text;
}
// Exactly halfway between 1 and the next double up.
const std::string halfwayAboveOne = "1.00000000000000011102230246251565404236316680908203125";

INSTANTIATE_TEST_SUITE_P(LongItems, NumberSyntax, ::testing::Values(
    SyntaxCase{joined({manyZeros, "1"}), 1, 100001},
    SyntaxCase{joined({manyZeros, "7%"}), 7, 100002},
    SyntaxCase{joined({manyZeros, "1.5%"}), 0, 100004, NumberStatus::TypeMismatch},
    SyntaxCase{joined({"0.", manyZeros, "1E100001"}), 1, 100010},
    SyntaxCase{joined({"0.", manyZeros, "1"}), 0, 100003},
    SyntaxCase{joined({"1", manyZeros, "E-100000"}), 1, 100009},
    SyntaxCase{joined({"1", manyZeros}), 0, 100001, NumberStatus::Overflow},
    SyntaxCase{joined({"-1", manyZeros, "%"}), 0, 100003, NumberStatus::Overflow},
    SyntaxCase{joined({"1E", manyZeros, "3"}), 1000, 100003},
    SyntaxCase{joined({"1E-", manyZeros, "3"}), 0.001, 100004},
    SyntaxCase{joined({"&H", manyZeros, "1F"}), 31, 100004},
    // A tie goes to the even neighbour; any later digit that is not zero decides upward,
    // however far behind it stands.
    SyntaxCase{joined({halfwayAboveOne, manyZeros}), 1, halfwayAboveOne.size() + 100000},
    SyntaxCase{joined({halfwayAboveOne, manyZeros, "1"}), std::nextafter(1.0, 2.0),
               halfwayAboveOne.size() + 100001},
    SyntaxCase{joined({std::string(900, '1'), "E-899"}), 1.1111111111111112, 905},
    SyntaxCase{joined({"2", std::string(1000, '0'), "1E-1001"}), 2, 1008}));

// A minus zero would show as "-0" on the screen.
TEST(NumberSyntaxValue, MinusZeroIsPlainZero) {
  for (const char* text : {"-0", "-0.0", "-0E5", "-1E-400"}) {
    const ParsedNumber parsed = parseNumber(text);
    EXPECT_EQ(parsed.value, 0) << text;
    EXPECT_FALSE(std::signbit(parsed.value)) << text;
  }
}

}  // namespace
