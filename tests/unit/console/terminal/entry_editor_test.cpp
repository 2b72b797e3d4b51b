// The line-entry editor, through the console's entry of a line: its keys, the bell for
// the keys it does not take, its length, its wrapping and scrolling, and Ctrl+C.
#include "console/terminal/entry_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "console/terminal/console.h"
#include "support/console_fixture.h"

namespace {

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

}  // namespace
