// What the hardware editor allows for each of the five hardware values, in the order of its
// screen: the editor steps within these limits, and zozizavi-check names a value outside
// them. The workspace itself keeps any value a file holds.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "workspace/workspace.h"

struct HardwareLimit {
  std::string_view name;  // as a message names the value
  std::int16_t HardwareSettings::*field;
  int lowerLimit;
  int upperLimit;
  int step;
};

inline constexpr std::array<HardwareLimit, 5> HardwareLimits{{
    {"chassis type", &HardwareSettings::chassisType, 1, 5, 1},
    {"weapon type", &HardwareSettings::weaponType, 1, 5, 1},
    {"heat sinks", &HardwareSettings::heatSinks, 1, 20, 1},
    {"explosives", &HardwareSettings::explosives, 1, 20, 1},
    {"armor", &HardwareSettings::armor, 10, 200, 10},
}};

// Whether the hardware editor could have set value: within the limits, on a step from the
// lower limit.
constexpr bool withinLimit(const HardwareLimit& limit, int value) {
  return value >= limit.lowerLimit && value <= limit.upperLimit &&
         (value - limit.lowerLimit) % limit.step == 0;
}
