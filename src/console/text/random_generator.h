// The program's pseudo-random numbers: a 24-bit linear congruential generator that starts
// from the same state in every run and is never seeded.
#pragma once

#include <cstdint>

class RandomGenerator {
 public:
  static constexpr std::uint32_t StartState = 327680;

  // Advances the state and returns state / 2^24, a single in [0, 1).
  float next();
  std::uint32_t state() const { return state_; }

 private:
  std::uint32_t state_ = StartState;
};
