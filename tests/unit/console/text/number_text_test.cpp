// The display form of numbers: the sign position, integers of every width, and singles with
// 7 significant digits rounded half up, in plain or exponent form.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <string>

#include "console/text/number_text.h"

namespace {

// The value is kept in 64 bits so that one table can drive both the int and the long long call.
// The text includes the sign position: a blank for zero and above, a minus below.
struct IntegerCase {
  long long value;
  const char* text;
};

TEST(NumberText, Integers) {
  constexpr IntegerCase cases[] = {
      {0, " 0"},      {17, " 17"},     {-5, "-5"},
      {32767, " 32767"}, {-32768, "-32768"}, {INT_MAX, " 2147483647"},
      {INT_MIN, "-2147483648"},
  };
  for (const IntegerCase& c : cases) {
    // The cast loses nothing only while every value in the table fits an int, so anything wider
    // belongs in WideIntegers.
    EXPECT_EQ(numberText(static_cast<int>(c.value)), c.text);
    EXPECT_EQ(numberText(c.value), c.text);
  }
}

// 2147483648 is INT_MAX + 1, the first value that an int cannot hold. LLONG_MIN has no positive
// counterpart in long long, so a conversion that simply negated it would overflow.
TEST(NumberText, WideIntegers) {
  EXPECT_EQ(numberText(2147483648LL), " 2147483648");
  EXPECT_EQ(numberText(LLONG_MIN), "-9223372036854775808");
  EXPECT_EQ(numberText(LLONG_MAX), " 9223372036854775807");
}

struct SingleCase {
  float value;
  const char* text;
};

// GoogleTest finds this overload through the argument's type and names a failing parameter by its
// expected text instead of dumping its bytes.
void PrintTo(const SingleCase& c, std::ostream* out) { *out << c.text; }

class SingleText : public ::testing::TestWithParam<SingleCase> {};

TEST_P(SingleText, DisplayForm) { EXPECT_EQ(numberText(GetParam().value), GetParam().text); }

// Whole singles up to 7 digits look like integers.
INSTANTIATE_TEST_SUITE_P(Whole, SingleText, ::testing::Values(
    SingleCase{0.0f, " 0"},
    SingleCase{-0.0f, " 0"},
    SingleCase{190.0f, " 190"},
    SingleCase{-7.0f, "-7"},
    SingleCase{100.0f, " 100"},
    SingleCase{1234567.0f, " 1234567"},
    SingleCase{9999999.0f, " 9999999"},
    SingleCase{-32768.0f, "-32768"}));

// No zero stands before the point and no trailing zeros behind the last digit. 1234567.5 is exact
// as a float, so its eighth digit is a true half and goes up to 1234568. 1e-7 stays plain because
// its only digit stands at the seventh place.
INSTANTIATE_TEST_SUITE_P(Fractions, SingleText, ::testing::Values(
    SingleCase{0.5f, " .5"},
    SingleCase{0.7055475f, " .7055475"},
    SingleCase{-1234.5f, "-1234.5"},
    SingleCase{123456.7f, " 123456.7"},
    SingleCase{0.1f, " .1"},
    SingleCase{0.01f, " .01"},
    SingleCase{1.0f / 3.0f, " .3333333"},
    SingleCase{2.0f / 3.0f, " .6666667"},
    SingleCase{1.9999999f, " 2"},
    SingleCase{1234567.5f, " 1234568"},
    SingleCase{1e-7f, " .0000001"}));

// More than 7 digit positions before or behind the point.
INSTANTIATE_TEST_SUITE_P(ExponentForm, SingleText, ::testing::Values(
    SingleCase{16777216.0f, " 1.677722E+07"},
    SingleCase{10000000.0f, " 1E+07"},
    SingleCase{1e20f, " 1E+20"},
    SingleCase{-1.5e-8f, "-1.5E-08"},
    SingleCase{1.5e-7f, " 1.5E-07"},
    SingleCase{1e-8f, " 1E-08"},
    SingleCase{12345665.0f, " 1.234567E+07"},
    SingleCase{99999999.0f, " 1E+08"},
    SingleCase{FLT_MAX, " 3.402823E+38"},
    SingleCase{-FLT_TRUE_MIN, "-1.401298E-45"}));

}  // namespace
