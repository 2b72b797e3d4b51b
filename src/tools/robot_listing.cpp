// The text of a robot as the tools print it, and the lines of what differs between two.
#include "tools/robot_listing.h"

#include <cstdio>

#include "codes/instruction_codes.h"
#include "console/text/ascii_case.h"
#include "console/text/number_text.h"
#include "workspace/robot_difference.h"

namespace {

// The weight and the heat dissipation as singles, the heat generated as the 16-bit weapon
// type: the forms the hardware screen prints them in.
std::string weightText(const HardwareSettings& hardware) {
  return numberText(static_cast<float>(computeWeight(hardware)));
}
std::string heatDissipationText(const HardwareSettings& hardware) {
  return numberText(static_cast<float>(computeHeatDissipation(hardware)));
}
std::string heatGeneratedText(const HardwareSettings& hardware) {
  // This figure is the weapon type's own number; nothing is computed from it.
  return numberText(static_cast<int>(hardware.weaponType));
}

// The earlier code is padded to six places so that the descriptions after it line up; the current
// code is printed without padding.
std::string cellChangeLine(const CellChange& change) {
  char place[32];
  std::snprintf(place, sizeof place, "(%2d, %d) %6d  ", change.x, change.y, change.earlier);
  return place + cellDescription(change.earlier) + "  ->  " + std::to_string(change.current) +
         "  " + cellDescription(change.current);
}

std::string hardwareChangeLine(const HardwareChange& change) {
  char line[64];
  // The label fills 14 places and the earlier value 7, which puts the arrows under each other. A
  // longer line would be cut at 63 characters.
  std::snprintf(line, sizeof line, "%-14s%7d  ->  %d", hardwareLabel(*change.value).c_str(),
                change.earlier, change.current);
  return line;
}

}  // namespace

const std::array<HardwareFigure, 3> HardwareFigures{{
    {"Weight:", weightText},
    {"Heat dissipation:", heatDissipationText},
    {"heat generated:", heatGeneratedText},
}};

std::string cellDescription(InstructionCode code) {
  std::string text = describeInstruction(code).text;
  // For a text of blanks only, the search returns npos, and adding 1 wraps it to 0, so the whole
  // text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string hardwareLabel(const HardwareLimit& value) {
  std::string label(value.name);
  // front() needs at least one character, so a limit's name must not be empty.
  label.front() = asciiUpper(label.front());
  return label;
}

std::vector<std::string> robotDifferenceLines(const Robot& earlier, const Robot& current,
                                              bool programsOnly) {
  std::vector<std::string> lines;
  for (const CellChange& change : changedCells(earlier.program, current.program)) {
    lines.push_back(cellChangeLine(change));
  }
  // A bare program carries no hardware values, so comparing them would report differences that
  // neither file holds.
  if (programsOnly) return lines;
  for (const HardwareChange& change : changedHardware(earlier.hardware, current.hardware)) {
    lines.push_back(hardwareChangeLine(change));
  }
  for (const HardwareFigure& figure : HardwareFigures) {
    const std::string then = figure.text(earlier.hardware);
    const std::string now = figure.text(current.hardware);
    // The figures are compared as printed, so a change that does not show in the text gives no
    // line. The arrow has one blank after it because the figure's text brings its own: "Weight:"
    // and " 3200" make "Weight: 3200".
    if (then != now) lines.push_back(std::string(figure.label) + then + "  -> " + now);
  }
  return lines;
}

