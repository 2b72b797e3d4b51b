// Menu choice 5: the hardware screen. The marker moves over the five values, +/- step the
// marked one within its limits, and the weight and heat figures follow on every key.
#include "hardware/hardware_editor.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "console/terminal/console.h"
#include "console/terminal/key_panel.h"
#include "console/text/ascii_case.h"
#include "session/robot_prompt.h"
#include "session/session.h"
#include "workspace/hardware_limits.h"

namespace {

struct HardwareLine {
  std::string_view label;  // 26 characters; the value's sign position covers the last dot
  const HardwareLimit& limit;
};

constexpr std::array<HardwareLine, 5> HardwareLines{{
    {"1-Chassis type:...........", HardwareLimits[0]},
    {"2-Weapon type:............", HardwareLimits[1]},
    {"3-Heat sinks:.............", HardwareLimits[2]},
    {"4-Explosives:.............", HardwareLimits[3]},
    {"5-Armor:..................", HardwareLimits[4]},
}};

constexpr int LineCount = static_cast<int>(HardwareLines.size());
constexpr int ValueColumn = 26;
constexpr int FigureColumn = 45;
constexpr int NormalColor = 7;
constexpr int MarkerColor = 14;

// Line n stands on screen row n + 1, below the help row.
int lineRow(int line) { return line + 1; }

// The number staying on the line, then blanks that rub out what a longer earlier number
// left behind: values from a file can make any of them several digits longer.
template <typename Number>
void printErasingNumber(Console& console, Number value) {
  console.printNumber(value, Then::Stay);
  console.printText("      ", Then::NewLine);
}

void drawHardwareScreen(Console& console, const HardwareSettings& hardware, int selectedLine) {
  console.locate(1, 1);
  console.printText("Use the up/down arrows to move cursor, +/- to change setting, 'Q' to quit",
                    Then::NewLine);
  for (const HardwareLine& line : HardwareLines) console.printText(line.label, Then::NewLine);
  for (int line = 1; line <= LineCount; ++line) {
    console.locate(lineRow(line), ValueColumn);
    printErasingNumber(console, hardware.*HardwareLines[line - 1].limit.field);
  }
  console.locate(3, FigureColumn);
  console.printText("Weight:", Then::Stay);
  // The figures are singles: a weight of more than seven digits (from out-of-range file
  // values) shows in the single's exponent form, as 1.671197E+07.
  printErasingNumber(console, static_cast<float>(computeWeight(hardware)));
  console.locate(4, FigureColumn);
  console.printText("Suggested max weight: 3200", Then::NewLine);
  console.locate(6, FigureColumn);
  console.printText("Heat dissipation:", Then::Stay);
  printErasingNumber(console, static_cast<float>(computeHeatDissipation(hardware)));
  console.locate(7, FigureColumn);
  console.printText("heat generated:", Then::Stay);
  printErasingNumber(console, hardware.weaponType);
  console.setColor(MarkerColor);
  console.locate(lineRow(selectedLine), ValueColumn);
  console.printText(">", Then::Stay);
  console.setColor(NormalColor);
}

enum class HardwareCommand { None, LineBelow, LineAbove, Raise, Lower, Quit };

// The keys of the screen once upper-cased: a cursor key (character 0 and its scan code) or
// one character.
struct HardwareKey {
  bool extended;
  char32_t code;
  HardwareCommand command;
};
constexpr HardwareKey HardwareKeys[] = {
    {true, scan::Up, HardwareCommand::LineAbove},  {true, scan::Down, HardwareCommand::LineBelow},
    {true, scan::Right, HardwareCommand::Raise},   {true, scan::Left, HardwareCommand::Lower},
    {false, U'+', HardwareCommand::Raise},         {false, U'=', HardwareCommand::Raise},
    {false, U'-', HardwareCommand::Lower},         {false, U'Q', HardwareCommand::Quit},
};

HardwareCommand commandOf(const KeyText& key) {
  // Letters a to z become capitals in every character of the key text, so Alt+F1, Alt+F4,
  // Alt+F6 and Alt+F9 (scan codes 'h', 'k', 'm', 'p') act as Up, Left, Right and Down.
  const KeyText upper = inAsciiCapitals(key);
  for (const HardwareKey& entry : HardwareKeys) {
    if (entry.extended ? upper == extendedKey(entry.code) : upper == KeyText(1, entry.code)) {
      return entry.command;
    }
  }
  return HardwareCommand::None;
}

// The panel names every key that commandOf gives a command, Alt+F keys included.
KeyPanel hardwareKeyPanel() {
  auto keysFor = [](HardwareCommand command) {
    return keyNames([command](const KeyText& key) { return commandOf(key) == command; });
  };
  return KeyPanel{"HARDWARE EDITOR",
                  {
                      {keysFor(HardwareCommand::LineAbove), "line above"},
                      {keysFor(HardwareCommand::LineBelow), "line below"},
                      {keysFor(HardwareCommand::Raise), "raise"},
                      {keysFor(HardwareCommand::Lower), "lower"},
                      {keysFor(HardwareCommand::Quit), "quit"},
                  }};
}

// The step is taken in int, wider than the stored 16 bits, so a value beyond a limit (read
// from a file) lands on that limit instead of wrapping round to the other end of the range.
void stepValue(std::int16_t& value, const HardwareLimit& limit, int direction) {
  const int stepped = value + direction * limit.step;
  if (direction > 0) {
    value = static_cast<std::int16_t>(std::min(stepped, limit.upperLimit));
  } else {
    value = static_cast<std::int16_t>(std::max(stepped, limit.lowerLimit));
  }
}

}  // namespace

void editHardware(Session& session) {
  Console& console = session.console;
  const int robotNumber = askRobotNumber(session, "FOR WHICH ROBOT");
  HardwareSettings& hardware = session.workspace.robot(robotNumber).hardware;
  console.clearScreen();
  console.showKeys(hardwareKeyPanel());
  int selectedLine = 1;
  console.setColor(NormalColor);
  for (;;) {
    drawHardwareScreen(console, hardware, selectedLine);
    const HardwareCommand command = commandOf(console.waitKey());
    if (command == HardwareCommand::LineBelow) ++selectedLine;
    if (command == HardwareCommand::LineAbove) --selectedLine;
    if (selectedLine < 1) selectedLine += LineCount;
    if (selectedLine > LineCount) selectedLine -= LineCount;
    const HardwareLine& line = HardwareLines[selectedLine - 1];
    if (command == HardwareCommand::Raise) stepValue(hardware.*line.limit.field, line.limit, +1);
    if (command == HardwareCommand::Lower) stepValue(hardware.*line.limit.field, line.limit, -1);
    if (command == HardwareCommand::Quit) return;
  }
}
