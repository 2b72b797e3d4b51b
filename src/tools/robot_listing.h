// The text of a robot as the tools print it: the description of a cell, the hardware
// values with their labels and the weight and heat figures of the hardware screen, and
// the lines of what differs between two robots, each cell and value in the listing's form.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "workspace/hardware_limits.h"
#include "workspace/workspace.h"

// The grid editor's description of the code, without its padding: "ATTACK (D)".
std::string cellDescription(InstructionCode code);

// The value's label in the listing, with a capital first: "Chassis type".
std::string hardwareLabel(const HardwareLimit& value);

// A figure the hardware screen shows beside the values, in its words and display form.
struct HardwareFigure {
  std::string_view label;  // "Weight:"
  std::string (*text)(const HardwareSettings& hardware);  // " 3200"
};
extern const std::array<HardwareFigure, 3> HardwareFigures;

// Each cell that differs, row by row:
//   "( 2, 1)     53  IF: ENEMY HERE (Y=D)  ->  3  ATTACK (D)",
// then, unless programsOnly, each hardware value that differs and each figure that
// changes with it:
//   "Armor             100  ->  110", "Weight: 3200  ->  3300".
// Nothing for equal robots.
std::vector<std::string> robotDifferenceLines(const Robot& earlier, const Robot& current,
                                              bool programsOnly);

