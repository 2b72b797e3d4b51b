// The screen writer over a terminal described by hand: the colours as the PC's map onto the
// terminal's, the shortest pen change, the cheapest cursor motion, only the changed cells,
// the cheapest order of the changed runs, and forms the writer falls back to where the
// description lacks the cheaper ones.
#include "console/terminal/screen_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "xterm_controls.h"

namespace {

// A terminal that can do no more than place the cursor absolutely and clear: every
// cheaper relative is missing.
TerminalControls addressOnlyControls() {
  TerminalControls c = xtermControls();
  c.columnAddress = {};
  c.rowAddress = {};
  c.cursorRightBy = {};
  c.cursorLeftBy = {};
  c.cursorUpBy = {};
  c.cursorDownBy = {};
  c.cursorHome.clear();
  c.carriageReturn.clear();
  c.cursorRight.clear();
  c.cursorLeft.clear();
  c.cursorUp.clear();
  c.cursorDown.clear();
  return c;
}

void put(Frame& frame, int row, int column, std::string_view text, std::uint8_t color) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    frame.at(row, column + static_cast<int>(i)) = ScreenCell{static_cast<unsigned char>(text[i]), color};
  }
}

// --- colours ---

TEST(PcColorsOnTheTerminal, MapToAnsiWithBrightAsBoldBelowSixteenColoursAndBlinkKept) {
  struct Case {
    int colors;
    std::uint8_t pc;
    CellLook look;
  };
  const Case cases[] = {
      {8, 1, {4, false, false}},     // PC blue is ANSI 4
      {8, 4, {1, false, false}},     // PC red is ANSI 1
      {8, 6, {3, false, false}},     // brown
      {8, 14, {3, true, false}},     // yellow: brown made bright by bold
      {8, 30, {3, true, true}},      // blinking yellow
      {256, 14, {11, false, false}}, // a terminal of 16 colours or more has bright ones
      {256, 15, {15, false, false}},
      {256, 23, {7, false, true}},
      {0, 7, {-1, false, false}},    // no colours: grey is the terminal's own
      {0, 15, {-1, true, false}},
      {0, 30, {-1, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.colors << " colours, PC " << int(c.pc));
    TerminalControls controls = xtermControls(c.colors == 0 ? 8 : c.colors);
    if (c.colors == 0) controls.colors = 0;
    EXPECT_EQ(lookOf(c.pc, colorSchemeOf(controls)), c.look);
  }
}

// A direct-colour terminal reads a colour number of 8 or more as an RGB value: the bright
// PC colours go as the PC's RGB, never as their index (15 would be RGB 0, 0, 15, black).
TEST(PcColorsOnTheTerminal, OnADirectColourTerminalAreIndexedBelowEightAndThePcsRgbAbove) {
  struct Case {
    std::uint8_t pc;
    int bits;
    std::string sent;
  };
  const Case cases[] = {
      {7, 8, "\x1b[37m"},                     // an ANSI colour the entry has as an index
      {15, 8, "\x1b[38:2::255:255:255m"},     // white
      {30, 8, "\x1b[38:2::255:255:85m"},      // blinking yellow: the colour, blink beside it
      {8, 8, "\x1b[38:2::85:85:85m"},         // dark grey
      {12, 4, "\x1b[38:2::15:5:5m"},          // light red in 4 bits a component
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "PC " << int(c.pc) << ", " << c.bits << " bits");
    TerminalControls controls = xtermDirectControls();
    controls.directColorBits = c.bits;
    if (c.bits != 8) {
      controls.foreground = [bits = c.bits](int n) {
        const int mask = (1 << bits) - 1;
        return "\x1b[38:2::" + std::to_string(n >> (2 * bits)) + ":" +
               std::to_string((n >> bits) & mask) + ":" + std::to_string(n & mask) + "m";
      };
    }
    const CellLook look = lookOf(c.pc, colorSchemeOf(controls));
    EXPECT_FALSE(look.bold);
    EXPECT_EQ(look.blink, c.pc >= 16);
    EXPECT_EQ(controls.foreground(look.foreground), c.sent);
  }
}

// An attribute the terminal cannot show with colours (ncv) is left out there: the colour
// alone shows, never a pen the terminal garbles.
TEST(PcColorsOnTheTerminal, LeaveOutWhatTheTerminalCannotShowWithColours) {
  struct Case {
    const char* name;
    bool boldWithoutColor;
    bool blinkWithoutColor;
    int colors;
    std::uint8_t pc;
    CellLook look;
  };
  const Case cases[] = {
      {"blink left out", false, true, 16, 30, {11, false, false}},
      {"bold left out, bright lost", true, false, 8, 14, {3, false, false}},
      {"both kept", false, false, 8, 30, {3, true, true}},
      {"no colours: nothing to clash with", true, true, 0, 30, {-1, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalControls controls = xtermControls(c.colors == 0 ? 8 : c.colors);
    if (c.colors == 0) controls.colors = 0;
    controls.boldWithoutColor = c.boldWithoutColor;
    controls.blinkWithoutColor = c.blinkWithoutColor;
    EXPECT_EQ(lookOf(c.pc, colorSchemeOf(controls)), c.look);
  }
}

// --- pen changes ---

TEST(PenChanges, OnlyTheChangedPartsInOneSequenceOrAResetWhereThatIsShorter) {
  struct Case {
    const char* name;
    int colors;  // 0: xterm-direct
    Pen pen;
    CellLook look;
    std::string change;
  };
  const Case cases[] = {
      {"unknown pen: reset and all", 8, {}, {7, false, false}, "\x1b[;37;40m"},
      {"same look: nothing", 8, {true, {7, false, false}}, {7, false, false}, ""},
      {"bold added alone", 8, {true, {7, false, false}}, {7, true, false}, "\x1b[1m"},
      {"blink and colour in one", 8, {true, {7, true, false}}, {3, true, true}, "\x1b[5;33m"},
      {"colour alone, the background not again", 8, {true, {3, false, false}}, {6, false, false}, "\x1b[36m"},
      {"bold off without a reset", 8, {true, {7, true, false}}, {7, false, false}, "\x1b[22m"},
      {"three parts off: the reset is shorter", 8, {true, {3, true, true}}, {7, false, false}, "\x1b[;37;40m"},
      {"bright colours directly", 256, {true, {7, false, false}}, {15, false, false}, "\x1b[97m"},
      {"direct white joins one sequence", 0, {true, {7, false, false}}, {0xffffff, false, true},
       "\x1b[5;38:2::255:255:255m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TerminalControls controls = c.colors == 0 ? xtermDirectControls() : xtermControls(c.colors);
    PenChanges pens(controls);
    EXPECT_EQ(pens.change(c.pen, c.look), c.change);
  }
}

TEST(PenChanges, FallBackToTheSeparateStringsAndAResetWhereTheyAreNoParametersOfOneSequence) {
  TerminalControls controls = xtermControls();
  // Bold and blink not in the ECMA-48 form: nothing can be combined.
  controls.bold = "\x1b" "B";
  controls.blink = "\x1b" "K";
  PenChanges pens(controls);
  EXPECT_EQ(pens.change(Pen{true, {7, false, false}}, CellLook{3, true, true}), "\x1b" "B\x1b" "K\x1b[33m");
  // Bold off: reset, then the colours again, which the reset gave back to the terminal.
  EXPECT_EQ(pens.change(Pen{true, {7, true, false}}, CellLook{7, false, false}),
            "\x1b(B\x1b[m\x1b[37m\x1b[40m");
}

TEST(PenChanges, ATerminalWithoutColoursTurnsAttributesOffByItsReset) {
  TerminalControls controls = xtermControls();
  controls.colors = 0;
  controls.foreground = {};
  controls.background = {};
  PenChanges pens(controls);
  EXPECT_EQ(pens.change(Pen{true, {-1, true, true}}, CellLook{-1, true, false}), "\x1b[;1m");
  EXPECT_EQ(pens.change(Pen{true, {-1, false, false}}, CellLook{-1, true, true}), "\x1b[1;5m");
}

// --- cursor motion ---

TEST(CursorMotions, TheCheapestFormTheTerminalHas) {
  struct Case {
    const char* name;
    CursorPlace from;
    int row;
    int column;
    std::string full;          // on xterm
    std::string addressOnly;   // on a terminal with the cursor address alone
  };
  const Case cases[] = {
      {"already there", {true, 5, 9}, 5, 9, "", ""},
      {"unknown: absolute", {}, 5, 3, "\x1b[6;4H", "\x1b[6;4H"},
      {"home", {}, 0, 0, "\x1b[H", "\x1b[1;1H"},
      {"one back: backspace", {true, 22, 7}, 22, 6, "\b", "\x1b[23;7H"},
      {"column of the same row", {true, 22, 40}, 22, 9, "\x1b[10G", "\x1b[23;10H"},
      {"start of the row", {true, 22, 40}, 22, 0, "\r", "\x1b[23;1H"},
      {"next row start", {true, 4, 30}, 5, 0, "\n\r", "\x1b[6;1H"},
      {"two rows down, same column", {true, 5, 12}, 7, 12, "\n\n", "\x1b[8;13H"},
      {"forward by a count", {true, 5, 100}, 5, 105, "\x1b[5C", "\x1b[6;106H"},
      {"far up", {true, 22, 0}, 5, 0, "\x1b[6d", "\x1b[6;1H"},
  };
  const TerminalControls full = xtermControls();
  const TerminalControls addressOnly = addressOnlyControls();
  CursorMotions fullMotions(full);
  CursorMotions addressMotions(addressOnly);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fullMotions.motion(c.from, c.row, c.column), c.full);
    EXPECT_EQ(fullMotions.cost(c.from, c.row, c.column), static_cast<int>(c.full.size()));
    EXPECT_EQ(addressMotions.motion(c.from, c.row, c.column), c.addressOnly);
  }
}

// --- the writer ---

// The grid editor's cursor cell moving from cell (1, 1) to (2, 1): both cells change colour
// on row 6, one character of the description on row 23 changes.
struct GridMove {
  Frame before{25, 80};
  Frame after{25, 80};
  GridMove() {
    put(before, 23, 1, "CODE  1 MOVE", 7);
    put(before, 6, 4, " 111 ", 30);
    put(before, 6, 9, "121 ", 15);
    after = before;
    put(after, 23, 7, "2", 7);
    put(after, 6, 4, " 111", 15);
    put(after, 6, 8, " 121 ", 30);
  }
  // Draws the screen before the move so that the description's last letter comes last:
  // the cursor then waits behind it, the pen is grey.
  void drawBefore(ScreenWriter& writer) const {
    Frame start = before;
    start.at(23, 12).character = U' ';
    writer.update(start);
    writer.update(before);
  }
};

TEST(ScreenWriter, TheFirstFrameResetsTheTerminalClearsItAndWritesWhatIsNotBlank) {
  ScreenWriter writer(xtermControls());
  Frame frame(25, 80);
  put(frame, 1, 1, "AB", 7);
  put(frame, 2, 1, "C", 14);
  EXPECT_EQ(writer.update(frame), "\x1b(B\x1b[m\x1b[;37;40m\x1b[H\x1b[2J\x1b[?25lAB\n\r\x1b[1;33mC");
  // Nothing changed: nothing sent, not even a trailer.
  EXPECT_EQ(writer.update(frame), "");
}

TEST(ScreenWriter, AGridMoveSendsTheChangedCellsInTheCheapestOrderWithThePenKept) {
  ScreenWriter writer(xtermControls());
  GridMove move;
  move.drawBefore(writer);
  // The description first, where the cursor is, in the grey pen it was left in; the cell
  // that stays blinking yellow between the two runs is written over rather than skipped.
  EXPECT_EQ(writer.update(move.after), "\x1b[7G2\x1b[6;4H\x1b[1m 111\x1b[5;33m 121 ");
  // And back: now the grid first, from where the cursor is and in the blinking yellow
  // pen the update before left; blink goes off without a reset.
  EXPECT_EQ(writer.update(move.before), "\x1b[4G 111 \x1b[25;37m121 \x1b[23;7H\x1b[22m1");
}

// Whether the unchanged cells between two runs are written over or moved over, and in which
// order the runs go, is weighed with the pen changes each way costs: where the reset is more
// than a parameter (as on ansi), going from a bold or blinking pen to a plain one costs the
// reset and the colours again.
TEST(ScreenWriter, WritingOverAGapWeighsThePenChangesItNeedsAgainstMovingAndTheOtherOrders) {
  TerminalControls separateReset = xtermControls();
  separateReset.exitAttributes = "\x1b[0;10m";
  struct Case {
    const char* name;
    TerminalControls controls;
    const char* sent;
  };
  const Case cases[] = {
      // The old cursor cell first in the bold white pen the terminal has, then back to the
      // new one: no reset. Left to right over the grey blank would cost a reset (33 bytes).
      {"reset dear: moved over, the other order", separateReset,
       "\x1b[8G 0 \x1b[4G\x1b[5m\x1b[33m 0 "},
      {"bold and blink off by parameters: the same order", xtermControls(), "\x1b[8G 0 \x1b[4G\x1b[5;33m 0 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenWriter writer(c.controls);
    // The cursor cell moves from the right cell to the left one, a grey blank between them.
    Frame before(25, 80);
    put(before, 6, 4, " 0 ", 15);
    put(before, 6, 8, " 0 ", 30);
    Frame start = before;
    put(start, 6, 4, " 1 ", 15);
    writer.update(start);
    writer.update(before);  // the pen bold white, the cursor right of column 6
    Frame after = before;
    put(after, 6, 4, " 0 ", 30);
    put(after, 6, 8, " 0 ", 15);
    EXPECT_EQ(writer.update(after), c.sent);
  }
}

TEST(ScreenWriter, ATerminalWithTheCursorAddressAloneGetsItForEveryMove) {
  ScreenWriter writer(addressOnlyControls());
  GridMove move;
  move.drawBefore(writer);
  EXPECT_EQ(writer.update(move.after), "\x1b[23;7H2\x1b[6;4H\x1b[1m 111\x1b[5;33m 121 ");
}

TEST(ScreenWriter, WithoutErasingInThePensBackgroundEveryCellIsWrittenAfterTheClear) {
  TerminalControls controls = xtermControls();
  controls.backColorErase = false;
  ScreenWriter writer(controls);
  const Frame frame(2, 3);
  // The last column leaves the cursor where terminals differ, so the next row would need
  // its address: the second row first is cheaper, the first reached by home.
  EXPECT_EQ(writer.update(frame), "\x1b(B\x1b[m\x1b[;37;40m\x1b[H\x1b[2J\x1b[?25l\n   \x1b[H   ");
}

TEST(ScreenWriter, TheLastCellIsLeftAloneWhereWritingItWouldScrollTheScreen) {
  TerminalControls controls = xtermControls();
  controls.eatsNewlineGlitch = false;
  ScreenWriter writer(controls);
  Frame frame(2, 3);
  writer.update(frame);
  put(frame, 2, 1, "xyz", 7);
  EXPECT_EQ(writer.update(frame), "\nxy");
}

TEST(ScreenWriter, AfterTheLastColumnTheCursorIsPlacedAbsolutely) {
  ScreenWriter writer(xtermControls());
  Frame frame(3, 4);
  writer.update(frame);
  put(frame, 1, 4, "x", 7);
  frame.cursorVisible = true;
  frame.cursorColumn = 3;
  // Terminals differ in where the cursor waits after the last column: no relative move
  // from there.
  EXPECT_EQ(writer.update(frame), "\x1b[4Gx\x1b[1;3H\x1b[?12l\x1b[?25h");
}

TEST(ScreenWriter, TheCursorIsHiddenAndShownOnceEachAndPlacedLast) {
  ScreenWriter writer(xtermControls());
  Frame frame(3, 10);
  writer.update(frame);
  frame.cursorVisible = true;
  frame.cursorRow = 2;
  frame.cursorColumn = 5;
  EXPECT_EQ(writer.update(frame), "\n\x1b[5G\x1b[?12l\x1b[?25h");
  put(frame, 2, 5, "a", 7);
  frame.cursorColumn = 6;
  EXPECT_EQ(writer.update(frame), "a");
  frame.cursorVisible = false;
  EXPECT_EQ(writer.update(frame), "\x1b[?25l");
}

TEST(ScreenWriter, TheCursorShowsInItsShapeAndWaitsInItsPlaceWhereItCannotBeHidden) {
  struct Case {
    const char* name;
    bool canHide;
    std::string shape;
    bool visible;
    std::string change;
  };
  const Case cases[] = {
      // xterm's cnorm stops the blinking: the shape comes after it.
      {"shown, in its shape", true, "\x1b[3 q", true, "\n\x1b[5G\x1b[?12l\x1b[?25h\x1b[3 q"},
      {"hidden: left where it is", true, "", false, "\na"},
      // A VT100 cannot hide it: it goes to the frame's cursor, not left behind the change.
      {"cannot be hidden", false, "", false, "\na\x1b[1;5H"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalControls controls = xtermControls();
    if (!c.canHide) controls.cursorInvisible.clear();
    controls.cursorShape = c.shape;
    ScreenWriter writer(controls);
    Frame frame(3, 10);
    writer.update(frame);
    frame.cursorRow = c.visible ? 2 : 1;
    frame.cursorColumn = 5;
    frame.cursorVisible = c.visible;
    if (!c.visible) put(frame, 2, 1, "a", 7);
    EXPECT_EQ(writer.update(frame), c.change);
  }
}

TEST(ScreenWriter, ARowThatEndsInBlanksIsErasedToItsEndWhereThatIsCheaper) {
  struct Case {
    const char* name;
    bool backColorErase;
    std::string change;
  };
  const Case cases[] = {
      {"erasing in the pen's background", true, "\x1b[2;3H\x1b[K"},
      // The terminal's own background would show: the blanks are written.
      {"erasing in the terminal's background", false, "\x1b[2;3H              "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalControls controls = xtermControls();
    controls.backColorErase = c.backColorErase;
    ScreenWriter writer(controls);
    Frame frame(3, 16);
    put(frame, 2, 1, "ABCDEFGHIJKLMNOP", 7);
    writer.update(frame);
    put(frame, 2, 3, "              ", 7);
    EXPECT_EQ(writer.update(frame), c.change);
  }
}

TEST(ScreenWriter, ForgettingWhatTheTerminalShowsDrawsEverythingAgain) {
  ScreenWriter writer(xtermControls());
  Frame frame(2, 5);
  put(frame, 1, 1, "hi", 7);
  const std::string first = writer.update(frame);
  writer.forget();
  EXPECT_EQ(writer.update(frame), first);
}

TEST(ScreenWriter, CharactersBeyondAsciiGoOutInTheTerminalsCharacterSet) {
  TerminalControls controls = xtermControls();
  ScreenWriter utf8(controls);
  controls.characterBytes = [](char32_t) { return std::string("\xe9"); };
  ScreenWriter latin1(controls);
  Frame frame(1, 3);
  utf8.update(frame);
  latin1.update(frame);
  frame.at(1, 2).character = U'\u00e9';
  EXPECT_EQ(utf8.update(frame), "\x1b[C\xc3\xa9");
  EXPECT_EQ(latin1.update(frame), "\x1b[C\xe9");
}

}  // namespace
