// The hardware screen: keys against the stored values (limits, values read from a file
// beyond them, the marker's wrap, Alt keys), the three figures and the drawn rows.
#include "hardware/hardware_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "scripted_session.h"
#include "scripted_terminal.h"
#include "session/session.h"
#include "support/no_versions.h"
#include "workspace/hardware_limits.h"

namespace {

struct HardwareFixture : ::testing::Test, ScriptedSession {

  HardwareFixture() { session.workspace.robotCount = 2; }

  // Edits robot 2 with the keys, then Q.
  HardwareSettings edit(const HardwareSettings& start, const std::vector<KeyText>& keys) {
    session.workspace.robot(2).hardware = start;
    terminal.type("2\r");
    for (const KeyText& key : keys) terminal.press(key);
    terminal.type("Q");
    editHardware(session);
    return session.workspace.robot(2).hardware;
  }
  std::string row(int r) const { return trimmedRow(console.screen(), r); }
};

const KeyText Plus = U"+";
const KeyText Minus = U"-";
const KeyText Up = extendedKey(scan::Up);
const KeyText Down = extendedKey(scan::Down);
const KeyText Left = extendedKey(scan::Left);
const KeyText Right = extendedKey(scan::Right);

HardwareSettings with(int chassis, int weapon, int sinks, int explosives, int armor) {
  return {static_cast<std::int16_t>(chassis), static_cast<std::int16_t>(weapon),
          static_cast<std::int16_t>(sinks), static_cast<std::int16_t>(explosives),
          static_cast<std::int16_t>(armor)};
}

struct KeyCase {
  const char* name;
  HardwareSettings start;
  std::vector<KeyText> keys;
  HardwareSettings expected;
};

using HardwareKeys = HardwareFixture;

TEST_F(HardwareKeys, StepTheMarkedValueWithinItsLimits) {
  const HardwareSettings standard = StandardHardware;  // 1, 3, 3, 2, 100
  const std::vector<KeyCase> cases = {
      {"plus raises chassis", standard, {Plus}, with(2, 3, 3, 2, 100)},
      {"equals acts as plus", standard, {U"="}, with(2, 3, 3, 2, 100)},
      {"Right acts as plus", standard, {Right}, with(2, 3, 3, 2, 100)},
      {"Left acts as minus", with(3, 3, 3, 2, 100), {Left}, with(2, 3, 3, 2, 100)},
      {"chassis stays at 5", with(5, 3, 3, 2, 100), {Plus}, with(5, 3, 3, 2, 100)},
      {"chassis stays at 1", standard, {Minus}, with(1, 3, 3, 2, 100)},
      {"heat sinks stay at 1", with(1, 3, 1, 2, 100), {Down, Down, Minus}, with(1, 3, 1, 2, 100)},
      {"heat sinks stay at 20", with(1, 3, 20, 2, 100), {Down, Down, Plus}, with(1, 3, 20, 2, 100)},
      {"explosives step by one", standard, {Down, Down, Down, Plus, Plus}, with(1, 3, 3, 4, 100)},
      {"weapon stays at 5", with(1, 5, 3, 2, 100), {Down, Right}, with(1, 5, 3, 2, 100)},
      {"armor steps by ten", standard, {Up, Plus}, with(1, 3, 3, 2, 110)},
      {"armor stays at 200", with(1, 3, 3, 2, 200), {Up, Plus}, with(1, 3, 3, 2, 200)},
      {"armor stays at 10", with(1, 3, 3, 2, 10), {Up, Minus}, with(1, 3, 3, 2, 10)},
      {"armor off the tens stays off", with(1, 3, 3, 2, 105), {Up, Plus}, with(1, 3, 3, 2, 115)},
      {"armor off the tens meets the limit", with(1, 3, 3, 2, 195), {Up, Plus},
       with(1, 3, 3, 2, 200)},
      {"Down on line 5 wraps to line 1", standard, {Up, Down, Plus}, with(2, 3, 3, 2, 100)},
      {"five Downs come back to line 1", standard, {Down, Down, Down, Down, Down, Plus},
       with(2, 3, 3, 2, 100)},
      {"other keys change nothing", standard, {U"x", U"9", extendedKey(scan::F1), U"\r"},
       standard},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(edit(c.start, c.keys), c.expected) << c.name;
  }
}

// Alt+F1, Alt+F4, Alt+F6 and Alt+F9 give the scan codes of 'h', 'k', 'm' and 'p'; the
// key text is upper-cased before it is compared, so they act as Up, Left, Right, Down.
TEST_F(HardwareKeys, AltFunctionKeysActAsCursorKeys) {
  const HardwareSettings standard = StandardHardware;
  const KeyText altF1 = extendedKey(scan::AltF1);
  const KeyText altF4 = extendedKey(scan::AltF1 + 3);
  const KeyText altF6 = extendedKey(scan::AltF1 + 5);
  const KeyText altF9 = extendedKey(scan::AltF1 + 8);
  const std::vector<KeyCase> cases = {
      {"Alt+F1 is Up", standard, {altF1, Plus}, with(1, 3, 3, 2, 110)},
      {"Alt+F9 is Down", standard, {altF9, Plus}, with(1, 4, 3, 2, 100)},
      {"Alt+F4 is Left", with(3, 3, 3, 2, 100), {altF4}, with(2, 3, 3, 2, 100)},
      {"Alt+F6 is Right", standard, {altF6}, with(2, 3, 3, 2, 100)},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(edit(c.start, c.keys), c.expected) << c.name;
  }
}

// Values read from a file may lie anywhere in 16 bits. A step past a limit lands on the
// limit; in particular 32767 + 1 must not wrap round to -32768 and stay there.
TEST_F(HardwareKeys, ValuesBeyondTheLimitsLandOnTheLimit) {
  const std::vector<KeyCase> cases = {
      {"9 plus gives 5", with(9, 3, 3, 2, 100), {Plus}, with(5, 3, 3, 2, 100)},
      {"9 minus gives 8", with(9, 3, 3, 2, 100), {Minus}, with(8, 3, 3, 2, 100)},
      {"-4 minus gives 1", with(-4, 3, 3, 2, 100), {Minus}, with(1, 3, 3, 2, 100)},
      {"-4 plus gives -3", with(-4, 3, 3, 2, 100), {Plus}, with(-3, 3, 3, 2, 100)},
      {"32767 plus gives 5", with(32767, 3, 3, 2, 100), {Plus}, with(5, 3, 3, 2, 100)},
      {"32767 minus gives 32766", with(32767, 3, 3, 2, 100), {Minus},
       with(32766, 3, 3, 2, 100)},
      {"-32768 minus gives 1", with(-32768, 3, 3, 2, 100), {Minus}, with(1, 3, 3, 2, 100)},
      {"armor 32767 plus gives 200", with(1, 3, 3, 2, 32767), {Up, Plus}, with(1, 3, 3, 2, 200)},
      {"armor 32765 plus gives 200", with(1, 3, 3, 2, 32765), {Up, Right},
       with(1, 3, 3, 2, 200)},
      {"armor -32768 minus gives 10", with(1, 3, 3, 2, -32768), {Up, Minus},
       with(1, 3, 3, 2, 10)},
      {"armor -32762 minus gives 10", with(1, 3, 3, 2, -32762), {Up, Left},
       with(1, 3, 3, 2, 10)},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(edit(c.start, c.keys), c.expected) << c.name;
  }
}

TEST_F(HardwareKeys, LowerCaseQLeavesAndOnlyTheEditedRobotChanges) {
  session.workspace.robot(1).hardware = StandardHardware;
  session.workspace.robot(2).hardware = StandardHardware;
  terminal.type("2\r+q");
  editHardware(session);
  EXPECT_EQ(terminal.keysLeft(), 0U);
  EXPECT_EQ(session.workspace.robot(1).hardware, StandardHardware);
  EXPECT_EQ(session.workspace.robot(2).hardware.chassisType, 2);
}

TEST(HardwareFigures, WeightAndHeatDissipation) {
  struct Case {
    HardwareSettings hardware;
    int weight;
    int heatDissipation;
  };
  const std::vector<Case> cases = {
      {StandardHardware, 3200, 3},
      {with(5, 1, 1, 1, 10), 600, 0},  // dissipation would be -3
      {with(1, 5, 20, 20, 200), 9800, 20},
      // Out-of-range file values: the sums are taken without wrapping round.
      {with(-32768, 32767, 32767, 32767, 32767), 23265770, 65536},
      {with(32767, -32768, -32768, -32768, -32768), -23264080, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(computeWeight(c.hardware), c.weight);
    EXPECT_EQ(computeHeatDissipation(c.hardware), c.heatDissipation);
  }
}

using HardwareScreen = HardwareFixture;

TEST_F(HardwareScreen, DrawsLabelsValuesFiguresAndTheYellowMarker) {
  edit(StandardHardware, {});
  const std::string gap(44, ' ');
  EXPECT_EQ(row(1), "Use the up/down arrows to move cursor, +/- to change setting, 'Q' to quit");
  EXPECT_EQ(row(2), "1-Chassis type:..........>1");
  EXPECT_EQ(row(3), "2-Weapon type:........... 3                 Weight: 3200");
  EXPECT_EQ(row(4), "3-Heat sinks:............ 3                 Suggested max weight: 3200");
  EXPECT_EQ(row(5), "4-Explosives:............ 2");
  EXPECT_EQ(row(6), "5-Armor:................. 100               Heat dissipation: 3");
  EXPECT_EQ(row(7), gap + "heat generated: 3");
  EXPECT_EQ(console.screen().cell(2, 26).color, 14);
  EXPECT_EQ(console.screen().cell(2, 27).color, 7);
  EXPECT_EQ(console.screen().cell(3, 45).color, 7);
}

TEST_F(HardwareScreen, TheMarkerFollowsTheSelectedLine) {
  edit(StandardHardware, {Up});
  EXPECT_EQ(console.screen().cell(2, 26).character, U' ');
  EXPECT_EQ(console.screen().cell(6, 26).character, U'>');
  EXPECT_EQ(console.screen().cell(6, 26).color, 14);
}

// The figures are redrawn with the value on the same key, and a shorter value leaves
// nothing of the longer one behind.
TEST_F(HardwareScreen, FiguresFollowTheKeyAndShorterValuesEraseLongerOnes) {
  edit(with(1, 3, 9, 2, 100), {Down, Down, Plus});
  EXPECT_EQ(row(4).substr(0, 28), "3-Heat sinks:............>10");
  EXPECT_EQ(row(3).substr(44), "Weight: 4600");
  EXPECT_EQ(row(6).substr(44), "Heat dissipation: 10");

  edit(with(1, 3, 10, 2, 100), {Down, Down, Minus});
  EXPECT_EQ(console.screen().rowText(4).substr(0, 44),
            "3-Heat sinks:............>9" + std::string(17, ' '));
  EXPECT_EQ(row(6).substr(44), "Heat dissipation: 9");
}

// Values from a file make the figures several digits long; once a key brings them back
// within the limits, no digit of the long figures may stay beside the short ones.
TEST_F(HardwareScreen, FiguresShrunkByManyDigitsLeaveNothingBehind) {
  edit(with(9, -32768, 32767, 2, -32768), {Down, Minus, Down, Plus, Down, Down, Minus});
  EXPECT_EQ(row(3).substr(44), "Weight: 3700");
  EXPECT_EQ(row(6).substr(44), "Heat dissipation: 12");
  EXPECT_EQ(row(7).substr(44), "heat generated: 1");
}

// Figures are singles: seven digits show plainly, more in the single's exponent form
// (7 significant digits), never as a long integer.
TEST_F(HardwareScreen, FiguresOfMoreThanSevenDigitsShowInTheSinglesForm) {
  struct FigureCase {
    HardwareSettings hardware;
    const char* weightRow;
    const char* heatRow;
  };
  const FigureCase cases[] = {
      {with(1, 1, 5000, 1, 10), "Weight: 1001200", "Heat dissipation: 5000"},
      {with(1, 32767, 32767, 32767, 32767), "Weight: 1.671197E+07", "Heat dissipation: 32767"},
      {with(-32768, 32767, 32767, 32767, 32767), "Weight: 2.326577E+07",
       "Heat dissipation: 65536"},
  };
  for (const FigureCase& c : cases) {
    SCOPED_TRACE(c.weightRow);
    edit(c.hardware, {});
    EXPECT_EQ(row(3).substr(44), c.weightRow);
    EXPECT_EQ(row(6).substr(44), c.heatRow);
  }
}

}  // namespace

namespace {

// What one key did on the hardware screen of values away from their limits: the screen and
// the values it left, and whether it ended the editor.
struct HardwareOutcome {
  std::vector<ScreenCell> cells;
  HardwareSettings hardware;
  bool left = false;
  std::vector<std::string> panelKeys;
  bool operator==(const HardwareOutcome& other) const {
    return cells == other.cells && left == other.left &&
           hardware.chassisType == other.hardware.chassisType;
  }
};

HardwareOutcome pressOnTheHardware(const KeyText* key) {
  ScriptedTerminal terminal;
  Console console(terminal);
  Session session{console, {}, {}, noVersionsKept()};
  session.workspace.robotCount = 1;
  session.workspace.robot(1).hardware = with(3, 3, 10, 10, 100);
  terminal.type("1\r");
  if (key != nullptr) terminal.press(*key);
  terminal.type("Q");
  editHardware(session);
  HardwareOutcome outcome;
  outcome.left = terminal.keysLeft() != 0;
  outcome.hardware = session.workspace.robot(1).hardware;
  for (int row = 1; row <= TextScreen::Rows; ++row) {
    for (int column = 1; column <= TextScreen::Columns; ++column) {
      outcome.cells.push_back(console.screen().cell(row, column));
    }
  }
  outcome.panelKeys = terminal.keyPanelKeyNames("HARDWARE EDITOR");
  return outcome;
}

// The panel names every key that does something on the screen (the Alt+F keys that act as
// cursor keys too), and only those.
TEST(HardwareKeyPanel, NamesEveryKeyTheScreenActsOnAndNoOther) {
  const HardwareOutcome untouched = pressOnTheHardware(nullptr);
  for (const char* name : {"Up", "Alt+F1", "Alt+F4", "Alt+F6", "Alt+F9", "=", "Q"}) {
    EXPECT_NE(std::find(untouched.panelKeys.begin(), untouched.panelKeys.end(), name),
              untouched.panelKeys.end()) << name;
  }
  for (const KeyText& key : everyKey()) {
    const bool actsOnIt = !(pressOnTheHardware(&key) == untouched);
    const std::vector<std::string>& named = untouched.panelKeys;
    const bool inPanel = std::find(named.begin(), named.end(), keyName(key)) != named.end();
    EXPECT_EQ(actsOnIt, inPanel) << keyName(key);
  }
}

}  // namespace
