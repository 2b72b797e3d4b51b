// The printing rules of the text screen: pending position, wrapping, scrolling of rows
// 1 to 24 with row 25 left alone.
#include "console/terminal/text_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "scripted_terminal.h"

namespace {

// Each byte becomes one character, with no UTF-8 decoding, so the texts here must stay ASCII; the
// cast keeps a byte above 127 from turning negative where char is signed.
void putText(TextScreen& screen, const std::string& text) {
  for (const char c : text) screen.put(static_cast<unsigned char>(c));
}

TEST(TextScreen, WritingColumn80LeavesThePendingPositionUntilTheNextCharacter) {
  TextScreen screen;
  screen.moveCursor(3, 79);
  putText(screen, "ab");
  // "a" fills column 79 and "b" column 80, yet the row stays 3; only "c" wraps, landing in (4, 1)
  // and leaving the cursor in column 2.
  EXPECT_TRUE(screen.cursorPending());
  EXPECT_EQ(screen.cursorRow(), 3);
  putText(screen, "c");
  EXPECT_EQ(screen.cell(4, 1).character, U'c');
  EXPECT_EQ(screen.cursorRow(), 4);
  EXPECT_EQ(screen.cursorColumnRaw(), 2);
}

TEST(TextScreen, LineEndFromThePendingPositionMovesOneRowOnly) {
  TextScreen screen;
  screen.moveCursor(5, 80);
  screen.put(U'x');
  // The pending wrap and the line end must count as one move: row 5 to 6, not 7.
  screen.lineEnd();
  EXPECT_EQ(screen.cursorRow(), 6);
  EXPECT_EQ(screen.cursorColumnRaw(), 1);
}

TEST(TextScreen, LineEndOnRow24ScrollsRows1To24AndKeepsRow25) {
  TextScreen screen;
  for (int row = 1; row <= 25; ++row) {
    // Placing the cursor for each row fills the screen without a line end, so nothing scrolls
    // before the call under test.
    screen.moveCursor(row, 1);
    putText(screen, "row" + std::to_string(row));
  }
  screen.moveCursor(24, 10);
  screen.lineEnd();
  EXPECT_EQ(trimmedRow(screen, 1), "row2");
  EXPECT_EQ(trimmedRow(screen, 23), "row24");
  EXPECT_EQ(trimmedRow(screen, 24), "");
  EXPECT_EQ(trimmedRow(screen, 25), "row25");
  EXPECT_EQ(screen.cursorRow(), 24);
}

TEST(TextScreen, LineEndOnRow25AlsoScrollsTheTextAreaAndLandsOnRow24) {
  TextScreen screen;
  putText(screen, "top");
  screen.moveCursor(25, 1);
  putText(screen, "bottom");
  screen.lineEnd();
  EXPECT_EQ(trimmedRow(screen, 1), "");
  EXPECT_EQ(trimmedRow(screen, 25), "bottom");
  EXPECT_EQ(screen.cursorRow(), 24);
}

TEST(TextScreen, TextWrappingOffRow25ScrollsIntoRow24) {
  TextScreen screen;
  screen.moveCursor(25, 79);
  // "x" and "y" take columns 79 and 80 of row 25; "z" forces the wrap, which goes to row 24.
  putText(screen, "xyz");
  EXPECT_EQ(screen.cell(25, 80).character, U'y');
  EXPECT_EQ(screen.cell(24, 1).character, U'z');
}

TEST(TextScreen, ClearBlanksEveryRowInTheCurrentColourAndHomesTheCursor) {
  TextScreen screen;
  putText(screen, "hello");
  screen.setColor(30);
  screen.clear();
  EXPECT_EQ(trimmedRow(screen, 1), "");
  // The far corner lies outside the scrolled rows, so this shows that clearing covers row 25 too.
  EXPECT_EQ(screen.cell(25, 80).color, 30);
  EXPECT_EQ(screen.cursorRow(), 1);
  EXPECT_EQ(screen.cursorColumnRaw(), 1);
}

TEST(TextScreen, CharactersKeepTheColourTheyWereWrittenIn) {
  TextScreen screen;
  screen.setColor(14);
  screen.put(U'>');
  screen.setColor(7);
  screen.put(U'1');
  EXPECT_EQ(screen.cell(1, 1).color, 14);
  EXPECT_EQ(screen.cell(1, 2).color, 7);
  EXPECT_EQ(screen.rowText(1).substr(0, 2), ">1");
}

}  // namespace
