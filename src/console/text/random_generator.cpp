// The randomize command's generator: a 24-bit linear congruential sequence, the same in
// every run because nothing ever seeds it.
#include "console/text/random_generator.h"

namespace {
constexpr std::uint64_t Multiplier = 0xFD43FD;
constexpr std::uint64_t Increment = 0xC39EC3;
constexpr std::uint32_t StateMask = 0xFFFFFF;  // the state keeps 24 bits
constexpr float StateRange = 16777216.0F;      // 2^24: state / 2^24 is exact in a single
}  // namespace

float RandomGenerator::next() {
  state_ = static_cast<std::uint32_t>((state_ * Multiplier + Increment) & StateMask);
  return static_cast<float>(state_) / StateRange;
}
