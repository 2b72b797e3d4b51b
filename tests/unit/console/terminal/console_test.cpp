// Console output rules, the prompted number entry and the line-entry editor's keys.
#include "console/terminal/console.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "console/text/error_code.h"
#include "scripted_terminal.h"

namespace {

struct ConsoleFixture : ::testing::Test {
  ScriptedTerminal terminal;
  Console console{terminal};
  std::string row(int r) const { return trimmedRow(console.screen(), r); }
};

using ConsoleOutput = ConsoleFixture;

TEST_F(ConsoleOutput, NumbersCarryTheSignPositionAndATrailingBlank) {
  console.printNumber(0, Then::NewLine);
  console.printNumber(-32768, Then::Stay);
  console.printText("|", Then::Stay);
  EXPECT_EQ(console.screen().rowText(1).substr(0, 3), " 0 ");
  EXPECT_EQ(row(2), "-32768 |");
}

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

TEST_P(NumberEntry, AcceptedEntries) {
  terminal.type(GetParam().typed).type("\r");
  EXPECT_EQ(console.inputNumber("CHOICE"), GetParam().expected);
  const std::string shown = std::string("CHOICE? ") + GetParam().typed;
  EXPECT_EQ(console.screen().rowText(1).substr(0, shown.size()), shown);
  EXPECT_EQ(console.cursorRow(), 2);
}

INSTANTIATE_TEST_SUITE_P(Console, NumberEntry,
                         ::testing::Values(NumberEntryCase{"  7  ", 7}, NumberEntryCase{"", 0},
                                           NumberEntryCase{"+7", 7}, NumberEntryCase{"1 2", 12},
                                           NumberEntryCase{"&H1F", 31}, NumberEntryCase{"1e2", 100},
                                           NumberEntryCase{"2.5", 2.5f},
                                           NumberEntryCase{"-7", -7},
                                           NumberEntryCase{"3.4028235E38",
                                                           std::numeric_limits<float>::max()}));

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

// Each case: keys typed into inputLine and the text it must return.
struct EditCase {
  const char* name;
  KeyText keys;
  std::u32string expected;
};

const KeyText Left = extendedKey(scan::Left);
const KeyText Right = extendedKey(scan::Right);
const KeyText Home = extendedKey(scan::Home);
const KeyText End = extendedKey(scan::End);
const KeyText Ins = extendedKey(scan::Insert);
const KeyText Del = extendedKey(scan::Delete);
const KeyText CtrlLeft = extendedKey(scan::CtrlLeft);
const KeyText CtrlRight = extendedKey(scan::CtrlRight);
const KeyText CtrlEnd = extendedKey(scan::CtrlEnd);
const KeyText F1 = extendedKey(scan::F1);

class LineEditor : public ConsoleFixture, public ::testing::WithParamInterface<EditCase> {};

TEST_P(LineEditor, KeysGiveTheExpectedLine) {
  const KeyText& keys = GetParam().keys;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == U'\0') {
      terminal.press(extendedKey(keys[i + 1]));
      ++i;
    } else {
      terminal.press(KeyText(1, keys[i]));
    }
  }
  terminal.type("\r");
  EXPECT_EQ(console.inputLine(), GetParam().expected) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Console, LineEditor,
    ::testing::Values(
        EditCase{"overwrite is the start mode", U"abc" + Left + Left + U"X", U"aXc"},
        EditCase{"insert mode inserts", U"abc" + Left + Left + Ins + U"XY", U"aXYbc"},
        EditCase{"a cursor move ends insert mode", U"abc" + Home + Ins + Right + U"Z", U"aZc"},
        EditCase{"backspace deletes left of the cursor", U"abc" + Left + U"\b", U"ac"},
        EditCase{"del deletes at the cursor", U"abc" + Home + Del, U"bc"},
        EditCase{"right at the end appends a blank", U"ab" + Right + U"c", U"ab c"},
        EditCase{"home and end", U"bc" + Home + Ins + U"a" + End + U"d", U"abcd"},
        EditCase{"ctrl+end cuts the rest", U"hello world" + Home + Right + Right + CtrlEnd, U"he"},
        EditCase{"esc erases the whole entry", U"hello\x1b" U"ok", U"ok"},
        EditCase{"tab blanks to the next multiple of 8", U"ab\tc", U"ab      c"},
        EditCase{"ctrl+left goes to the previous word", U"one two" + CtrlLeft + Ins + U"X",
                 U"one Xtwo"},
        EditCase{"ctrl+right goes to the next word",
                 U"one two" + Home + CtrlRight + U"T", U"one Two"},
        EditCase{"function keys are ignored", U"a" + F1 + U"b", U"ab"},
        EditCase{"letters above 127 are one character each", U"caf\u00e9", U"caf\u00e9"},
        EditCase{"blanks are kept", U"  x  ", U"  x  "}));

TEST_F(ConsoleFixture, UnassignedKeysRingTheBellAndChangeNothing) {
  terminal.type("ab").pressExtended(scan::Up).pressExtended(scan::Down).type("\x01\r");
  EXPECT_EQ(console.inputLine(), U"ab");
  EXPECT_EQ(terminal.bells, 3);
}

// C1 controls ring like the other controls; the mark of a byte that was no UTF-8 is typed
// as one character above 127, so nothing typed vanishes from the entry.
TEST_F(ConsoleFixture, C1ControlsRingAndAMalformedByteStaysInTheEntry) {
  terminal.type(U"a\u0080\u0085\u009fb\ufffd\r");
  EXPECT_EQ(console.inputLine(), U"ab\ufffd");
  EXPECT_EQ(terminal.bells, 3);
  EXPECT_EQ(console.screen().cell(1, 3).character, U'\ufffd');
}

TEST_F(ConsoleFixture, TheEntryHoldsAtMost255Characters) {
  terminal.type(std::string(256, 'x')).type("\r");
  EXPECT_EQ(console.inputLine().size(), 255u);
  EXPECT_EQ(terminal.bells, 1);
}

TEST_F(ConsoleFixture, ALongEntryWrapsAndScrollsLikePrintedText) {
  console.locate(24, 1);
  console.printText("P", Then::Stay);
  terminal.type(std::string(100, 'y')).type("\r");
  EXPECT_EQ(console.inputLine().size(), 100u);
  EXPECT_EQ(row(22), "P" + std::string(79, 'y'));
  EXPECT_EQ(row(23), std::string(21, 'y'));
  EXPECT_EQ(console.cursorRow(), 24);
}

TEST_F(ConsoleFixture, DeletingRedrawsTheTailSoNoOldCharacterStays) {
  terminal.type("abcdef").press(Home).press(Del).press(Del).type("\r");
  EXPECT_EQ(console.inputLine(), U"cdef");
  EXPECT_EQ(row(1), "cdef");
}

TEST_F(ConsoleFixture, CtrlCInAnEntryShowsBreakAndWaitsForAKey) {
  console.printText("CHOICE? ", Then::Stay);
  terminal.type("1\x03").type("typed ahead").later().type("k");
  EXPECT_THROW(console.inputLine(), ProgramBreak);
  EXPECT_EQ(row(1), "CHOICE? 1");
  EXPECT_EQ(row(2), "*Break*");
  EXPECT_EQ(row(3), "Hit any key to return to system");
  EXPECT_EQ(terminal.keysLeft(), 0u);
}

// The break message once landed on the row below the cursor, over the wrapped rest of a
// long entry.
TEST_F(ConsoleFixture, CtrlCWithTheCursorInsideAWrappedEntryWritesBelowTheWholeEntry) {
  console.printText("CHOICE? ", Then::Stay);
  terminal.type(std::string(100, 'b')).press(Home).type("\x03").later().type("k");
  EXPECT_THROW(console.inputLine(), ProgramBreak);
  EXPECT_EQ(row(1), "CHOICE? " + std::string(72, 'b'));
  EXPECT_EQ(row(2), std::string(28, 'b'));
  EXPECT_EQ(row(3), "*Break*");
  EXPECT_EQ(row(4), "Hit any key to return to system");
}

// An entry that ends in column 80 leaves the cursor pending: one line end, not two.
TEST_F(ConsoleFixture, CtrlCAfterAnEntryThatFillsTheRowWritesOnTheNextRow) {
  console.printText("CHOICE? ", Then::Stay);
  terminal.type(std::string(72, 'b')).type("\x03").later().type("k");
  EXPECT_THROW(console.inputLine(), ProgramBreak);
  EXPECT_EQ(row(1), "CHOICE? " + std::string(72, 'b'));
  EXPECT_EQ(row(2), "*Break*");
}

TEST_F(ConsoleFixture, PauseEndsOnAKeyOrAfterItsTime) {
  console.pause(10);
  ASSERT_EQ(terminal.timedWaits.size(), 1u);
  EXPECT_EQ(terminal.timedWaits[0], 10000);
  terminal.type("x");
  console.pause(10);
  EXPECT_EQ(terminal.keysLeft(), 0u);
}

TEST_F(ConsoleFixture, PollKeyReturnsAtOnceAndWaitKeyDeliversExtendedKeys) {
  EXPECT_EQ(console.pollKey(), KeyText());
  terminal.type("Q").pressExtended(scan::Up);
  EXPECT_EQ(console.pollKey(), U"Q");
  EXPECT_EQ(console.waitKey(), extendedKey(72));
}

}  // namespace
