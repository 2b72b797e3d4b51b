// Whatever the screen writer sends, a terminal then shows the frame: long runs of random
// screen changes (texts in every PC colour, blinking or not, the cursor here and there,
// shown or hidden, now and then everything forgotten) written into libvterm, whose cells,
// colours, attributes and cursor must match the frame after every update. This is where a
// wrong order, a wrong merge of runs, a cursor that was not where the writer thought or a
// pen change that left a stale attribute would show.
#include <gtest/gtest.h>
#include <vterm.h>

#include <cstdint>
#include <random>
#include <string>

#include "console/terminal/screen_writer.h"
#include "xterm_controls.h"

namespace {

class EmulatedTerminal {
 public:
  EmulatedTerminal(int rows, int columns) : vt_(vterm_new(rows, columns)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  ~EmulatedTerminal() { vterm_free(vt_); }
  EmulatedTerminal(const EmulatedTerminal&) = delete;
  EmulatedTerminal& operator=(const EmulatedTerminal&) = delete;

  void write(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

  VTermScreenCell cell(int row, int column) const {
    VTermScreenCell raw{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &raw);
    return raw;
  }

  VTermPos cursor() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &position);
    return position;
  }

 private:
  VTerm* vt_;
  VTermScreen* screen_;
};

// A cell as the emulator shows it, in the terms of the writer's look: the colour index, bold
// and blink; blank where nothing was written.
struct ShownCell {
  char32_t character;
  CellLook look;
  bool operator==(const ShownCell&) const = default;
};

ShownCell shownAt(const EmulatedTerminal& terminal, int row, int column, const ColorScheme& scheme) {
  const VTermScreenCell raw = terminal.cell(row, column);
  ShownCell shown{raw.chars[0] == 0 ? U' ' : static_cast<char32_t>(raw.chars[0]), {}};
  shown.look.foreground = -1;
  if (scheme.colors && VTERM_COLOR_IS_INDEXED(&raw.fg)) shown.look.foreground = raw.fg.indexed.idx;
  if (scheme.colors && VTERM_COLOR_IS_RGB(&raw.fg)) {
    shown.look.foreground = raw.fg.rgb.red << 16 | raw.fg.rgb.green << 8 | raw.fg.rgb.blue;
  }
  shown.look.bold = raw.attrs.bold != 0;
  shown.look.blink = raw.attrs.blink != 0;
  return shown;
}

// Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) on a chain of string +.
std::string describe(const ShownCell& cell) {
  std::string text = "'";
  text += static_cast<char>(cell.character);
  text += "' colour ";
  text += std::to_string(cell.look.foreground);
  if (cell.look.bold) text += " bold";
  if (cell.look.blink) text += " blink";
  return text;
}

// One random change: a text of a few letters or blanks in one colour somewhere, the cursor
// somewhere, a blank row, or a whole screen cleared in a colour.
void changeAtRandom(Frame& frame, std::mt19937& random) {
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  const int kind = pick(0, 9);
  const std::uint8_t color = static_cast<std::uint8_t>(pick(0, 31));
  if (kind == 0) {
    for (ScreenCell& cell : frame.cells) cell = ScreenCell{U' ', color};
    return;
  }
  if (kind == 1) {
    const int row = pick(1, frame.rows);
    for (int column = 1; column <= frame.columns; ++column) frame.at(row, column) = ScreenCell{};
    return;
  }
  if (kind == 2) {
    frame.cursorVisible = pick(0, 1) == 1;
    frame.cursorRow = pick(1, frame.rows);
    frame.cursorColumn = pick(1, frame.columns);
    return;
  }
  const int row = pick(1, frame.rows);
  const int first = pick(1, frame.columns);
  const int length = pick(1, 12);
  for (int column = first; column < first + length && column <= frame.columns; ++column) {
    const char32_t character = pick(0, 3) == 0 ? U' ' : static_cast<char32_t>(pick('0', 'z'));
    frame.at(row, column) = ScreenCell{character, color};
  }
}

struct Terminal {
  const char* name;
  int colors;  // 0: direct colours
  bool backColorErase;
  const char* reset = nullptr;  // the entry's own where none
};

TEST(ScreenWriterOnAnEmulatedTerminal, EveryUpdateLeavesExactlyTheFrameOnTheScreen) {
  const Terminal terminals[] = {
      {"xterm", 8, true}, {"xterm-256color", 256, true}, {"no erasing in the pen's colour", 8, false},
      {"kitty-direct", 0, true},
      // A reset that is more than the reset parameter, as ansi's: bold and blink go off by
      // the reset alone, which a gap written over or an order must pay for.
      {"a reset of its own", 8, true, "\x1b[0;10m"},
  };
  constexpr int Rows = 25;
  constexpr int Columns = 80;
  for (const Terminal& type : terminals) {
    SCOPED_TRACE(type.name);
    TerminalControls controls = type.colors == 0 ? xtermDirectControls(false) : xtermControls(type.colors);
    controls.backColorErase = type.backColorErase;
    if (type.reset != nullptr) controls.exitAttributes = type.reset;
    ScreenWriter writer(controls);
    EmulatedTerminal terminal(Rows, Columns);
    std::mt19937 random(20261221);
    Frame frame(Rows, Columns);
    for (int update = 0; update < 400; ++update) {
      const int changes = std::uniform_int_distribution<int>(1, 6)(random);
      for (int i = 0; i < changes; ++i) changeAtRandom(frame, random);
      if (update % 97 == 96) writer.forget();
      terminal.write(writer.update(frame));
      for (int row = 1; row <= Rows; ++row) {
        for (int column = 1; column <= Columns; ++column) {
          const ScreenCell& wanted = frame.at(row, column);
          const ShownCell expected{wanted.character, lookOf(static_cast<std::uint8_t>(wanted.color),
                                                            writer.colorScheme())};
          const ShownCell shown = shownAt(terminal, row, column, writer.colorScheme());
          ASSERT_EQ(shown, expected) << "update " << update << ", row " << row << ", column "
                                     << column << ": shows " << describe(shown) << ", wanted "
                                     << describe(expected);
        }
      }
      if (frame.cursorVisible) {
        const VTermPos cursor = terminal.cursor();
        ASSERT_EQ(cursor.row + 1, frame.cursorRow) << "update " << update;
        ASSERT_EQ(cursor.col + 1, frame.cursorColumn) << "update " << update;
      }
    }
  }
}

}  // namespace
