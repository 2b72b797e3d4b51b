// What the hardware editor allows for each of the five hardware values, in the order of its
// screen: the editor steps within these limits, and zozizavi-check names a value outside
// them. The workspace itself keeps any value a file holds. Beside them the weight and heat
// figures the hardware screen and zozizavi-print show.
#pragma once

#include <algorithm>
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

// Whole numbers from the robot's current values, computed in int: the 16-bit values of a
// file cannot make them wrap round.
constexpr int computeWeight(const HardwareSettings& hardware) {
  return 100 * hardware.explosives + 200 * hardware.weaponType + 200 * hardware.heatSinks +
         10 * hardware.armor - 200 * hardware.chassisType + 1000;
}

constexpr int computeHeatDissipation(const HardwareSettings& hardware) {
  return std::max(hardware.heatSinks - hardware.chassisType + 1, 0);
}
