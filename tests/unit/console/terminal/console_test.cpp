// Console output rules, the prompted number entry, the pause and the key waits.
#include "console/terminal/console.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "console/text/error_code.h"
#include "support/console_fixture.h"

namespace {

using ConsoleOutput = ConsoleFixture;

// A number that is not negative has a blank where the minus sign would go. The bar printed after
// -32768 makes its trailing blank visible, since row() drops blanks at the end.
TEST_F(ConsoleOutput, NumbersCarryTheSignPositionAndATrailingBlank) {
  console.printNumber(0, Then::NewLine);
  console.printNumber(-32768, Then::Stay);
  console.printText("|", Then::Stay);
  EXPECT_EQ(console.screen().rowText(1).substr(0, 3), " 0 ");
  EXPECT_EQ(row(2), "-32768 |");
}

// From column 78, "abc" fills columns 78 to 80 and "d" wraps, so text is split where a number
// moves down whole.
TEST_F(ConsoleOutput, ANumberThatWouldPassColumn80StartsOnTheNextRowButTextWraps) {
  console.locate(1, 77);
  console.printNumber(1234, Then::Stay);  // " 1234 " needs six columns, four are left
  EXPECT_EQ(row(1), "");
  EXPECT_EQ(row(2), " 1234");
  console.locate(5, 78);
  console.printText("abcd", Then::Stay);
  EXPECT_EQ(row(5).substr(77), "abc");
  EXPECT_EQ(row(6), "d");
}

// Columns 75 to 80 are exactly the six that " 1234 " needs. The full row must not push the number
// down.
TEST_F(ConsoleOutput, ANumberThatExactlyFillsTheRowStaysOnIt) {
  console.locate(1, 75);
  console.printNumber(1234, Then::Stay);
  EXPECT_EQ(console.screen().rowText(1).substr(74), " 1234 ");
  EXPECT_EQ(console.cursorColumn(), 1);  // pending position reads as column 1
}

TEST_F(ConsoleOutput, LocateKeepsAnOmittedCoordinateAndRefusesOutOfRange) {
  console.locate(10, 20);
  console.locate(std::nullopt, 5);
  EXPECT_EQ(console.cursorRow(), 10);
  EXPECT_EQ(console.cursorColumn(), 5);
  console.locate(25, 80);
  // Each pair is one step outside the 25 by 80 screen whose far corner was just accepted. The
  // catch lets the code be compared, not just the type thrown.
  for (const auto& [r, c] : {std::pair{0, 1}, {26, 1}, {1, 0}, {1, 81}}) {
    try {
      console.locate(r, c);
      FAIL() << r << "," << c;
    } catch (const ErrorCode& failure) {
      EXPECT_EQ(failure.code(), error::IllegalFunctionCall);
    }
  }
  EXPECT_THROW(console.setColor(32), ErrorCode);
  EXPECT_THROW(console.setColor(-1), ErrorCode);
}

// The cursor is on row 2 because of the line end, so a reset that homed it would show.
TEST_F(ConsoleOutput, ResetTextModeLeavesTheScreenAsItIs) {
  console.printText("menu line", Then::NewLine);
  console.setColor(3);
  console.resetTextMode();
  EXPECT_EQ(row(1), "menu line");
  EXPECT_EQ(console.cursorRow(), 2);
  EXPECT_EQ(console.color(), 3);
}

TEST_F(ConsoleOutput, BeepShowsTheScreenFirstAndLeavesItUnchanged) {
  console.printText("x", Then::Stay);
  console.beep();
  EXPECT_EQ(terminal.bells, 1);
  EXPECT_GE(terminal.presents, 1);
  EXPECT_EQ(row(1), "x");
  EXPECT_EQ(console.cursorColumn(), 2);
}

struct NumberEntryCase {
  const char* typed;
  float expected;
};

class NumberEntry : public ConsoleFixture,
                    public ::testing::WithParamInterface<NumberEntryCase> {};

// The echo is compared through rowText, because row() would lose the trailing blanks of an entry
// such as "  7  ".
TEST_P(NumberEntry, AcceptedEntries) {
  terminal.type(GetParam().typed).type("\r");
  EXPECT_EQ(console.inputNumber("CHOICE"), GetParam().expected);
  const std::string shown = std::string("CHOICE? ") + GetParam().typed;
  EXPECT_EQ(console.screen().rowText(1).substr(0, shown.size()), shown);
  EXPECT_EQ(console.cursorRow(), 2);
}

// Blanks are ignored even between digits, an empty entry counts as 0, and &H1F is 16 + 15 = 31.
// The last case is the largest float, which must still be accepted.
INSTANTIATE_TEST_SUITE_P(Console, NumberEntry,
                         ::testing::Values(NumberEntryCase{"  7  ", 7}, NumberEntryCase{"", 0},
                                           NumberEntryCase{"+7", 7}, NumberEntryCase{"1 2", 12},
                                           NumberEntryCase{"&H1F", 31}, NumberEntryCase{"1e2", 100},
                                           NumberEntryCase{"2.5", 2.5f},
                                           NumberEntryCase{"-7", -7},
                                           NumberEntryCase{"3.4028235E38",
                                                           std::numeric_limits<float>::max()}));

// Each refusal uses three rows: the entry, an empty row and the message. The second prompt is
// therefore on row 4 and the third on row 7.
TEST_F(ConsoleFixture, ARefusedEntryLeavesAnEmptyRowThenRedoFromStartThenThePrompt) {
  terminal.type("abc\r7,8\r5\r");
  EXPECT_EQ(console.inputNumber("CHOICE"), 5);
  EXPECT_EQ(row(1), "CHOICE? abc");
  EXPECT_EQ(row(2), "");
  EXPECT_EQ(row(3), "Redo from start");
  EXPECT_EQ(row(4), "CHOICE? 7,8");
  EXPECT_EQ(row(6), "Redo from start");
  EXPECT_EQ(row(7), "CHOICE? 5");
}

// 1E39 is beyond a float's range, and 2.5% gives a fraction to a whole-number suffix. The named
// fault adds a row, so prompts are four rows apart: 1, 5 and 9.
TEST_F(ConsoleFixture, OverflowAndTypeMismatchNameTheFaultBeforeRedoFromStart) {
  terminal.type("1E39\r2.5%\r1\r");
  EXPECT_EQ(console.inputNumber("N"), 1);
  EXPECT_EQ(row(1), "N? 1E39");
  EXPECT_EQ(row(2), "");
  EXPECT_EQ(row(3), "Overflow");
  EXPECT_EQ(row(4), "Redo from start");
  EXPECT_EQ(row(5), "N? 2.5%");
  EXPECT_EQ(row(7), "Type mismatch");
  EXPECT_EQ(row(8), "Redo from start");
  EXPECT_EQ(row(9), "N? 1");
}

// The pause is given in seconds and waited in milliseconds, 10 becoming 10000. The key that ends a
// pause is consumed.
TEST_F(ConsoleFixture, PauseEndsOnAKeyOrAfterItsTime) {
  console.pause(10);
  ASSERT_EQ(terminal.timedWaits.size(), 1u);
  EXPECT_EQ(terminal.timedWaits[0], 10000);
  terminal.type("x");
  console.pause(10);
  EXPECT_EQ(terminal.keysLeft(), 0u);
}

// With nothing typed, pollKey gives an empty key text instead of waiting.
TEST_F(ConsoleFixture, PollKeyReturnsAtOnceAndWaitKeyDeliversExtendedKeys) {
  EXPECT_EQ(console.pollKey(), KeyText());
  terminal.type("Q").pressExtended(scan::Up);
  EXPECT_EQ(console.pollKey(), U"Q");
  EXPECT_EQ(console.waitKey(), extendedKey(72));
}

}  // namespace
