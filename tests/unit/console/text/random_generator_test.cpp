// The generator behind the randomize command: its fixed start, its first states and
// values, and values that are exactly state / 2^24 and stay below 1.
#include "console/text/random_generator.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "console/text/number_text.h"

namespace {

TEST(RandomGenerator, FirstStatesAndValuesOfAFreshGenerator) {
  RandomGenerator random;
  EXPECT_EQ(random.state(), 327680U);
  const struct {
    std::uint32_t state;
    const char* shown;
  } expected[] = {{11837123, " .7055475"}, {8949370, " .533424"}, {9722709, " .5795186"}};
  for (const auto& step : expected) {
    const float value = random.next();
    EXPECT_EQ(random.state(), step.state);
    EXPECT_EQ(numberText(value), step.shown);
  }
}

TEST(RandomGenerator, EveryGeneratorRunsTheSameSequence) {
  RandomGenerator first;
  RandomGenerator second;
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(first.next(), second.next()) << i;
}

// The state keeps 24 bits and the value is that state over 2^24 with nothing lost.
TEST(RandomGenerator, ValuesAreTheStateOver2To24) {
  RandomGenerator random;
  float smallest = 1;
  float largest = 0;
  for (int i = 0; i < 200000; ++i) {
    const float value = random.next();
    ASSERT_LT(random.state(), 1U << 24);
    ASSERT_EQ(static_cast<double>(value) * 16777216.0, static_cast<double>(random.state()));
    smallest = std::min(smallest, value);
    largest = std::max(largest, value);
  }
  EXPECT_LT(smallest, 0.001F);
  EXPECT_GT(largest, 0.999F);
  EXPECT_LT(largest, 1.0F);
}

}  // namespace
