// The screen writer on a small window: the input is a terminal type (which forms its
// description has, down to one without colours, clear or the delayed wrap) and a series of
// screen changes in any one-column characters; after every update a terminal emulator fed
// the writer's bytes must show exactly the frame: its characters, colours and backgrounds,
// attributes and the cursor where it shows.
#include <vterm.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>

#include "console/terminal/screen_writer.h"
#include "xterm_controls.h"

namespace {

constexpr int Rows = 6;
constexpr int Columns = 12;
// Enough updates for any state of the writer to arise; more would only slow the runs.
constexpr int MostUpdates = 24;

TerminalControls controlsFor(std::uint8_t kind) {
  TerminalControls controls = xtermControls(kind & 1 ? 256 : 8);
  if (kind & 2) controls.backColorErase = false;
  if (kind & 4) {
    controls.columnAddress = {};
    controls.rowAddress = {};
    controls.cursorRightBy = {};
    controls.cursorLeftBy = {};
    controls.carriageReturn.clear();
    controls.cursorLeft.clear();
    controls.cursorDown.clear();
  }
  if (kind & 8) controls.clearToLineEnd.clear();
  if (kind & 16) {
    controls.foreground = {};
    controls.background = {};
    controls.colors = 0;
    controls.colorPairs = 0;
  }
  if (kind & 32) controls.clearScreen.clear();
  if (kind & 64) controls.eatsNewlineGlitch = false;
  return controls;
}

// Characters of one column, on a terminal as in the emulator: ASCII, Latin-1 and Latin
// Extended-A, Greek, Cyrillic, the PC's arrows, lines, blocks and symbols, and the mark of a
// byte that was no character.
struct CharacterRange {
  char32_t first;
  char32_t last;
};
constexpr CharacterRange OneColumn[] = {
    {0x21, 0x7e},     {0xa1, 0xac},     {0xae, 0x17f},    {0x391, 0x3a1},
    {0x3a3, 0x3c9},   {0x410, 0x44f},   {0x2190, 0x2195}, {0x2500, 0x259f},
    {0x25a0, 0x25a1}, {0x263a, 0x263c}, {0x2660, 0x266b}, {0xfffd, 0xfffd},
};

char32_t oneColumnCharacter(std::uint8_t which, std::uint8_t offset) {
  const CharacterRange& range = OneColumn[which % std::size(OneColumn)];
  return range.first + offset % (range.last - range.first + 1);
}

// Reads the next byte of the input, 0 once it has run out.
struct Input {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  bool more() const { return at < size; }
  std::uint8_t next() { return at < size ? data[at++] : 0; }
};

void change(Frame& frame, Input& input) {
  const std::uint8_t kind = input.next();
  const int row = input.next() % Rows + 1;
  const int column = input.next() % Columns + 1;
  const std::uint8_t color = input.next() % 32;
  switch (kind % 4) {
    case 0:
      frame.cursorVisible = !frame.cursorVisible;
      frame.cursorRow = row;
      frame.cursorColumn = column;
      break;
    case 1:
      for (ScreenCell& cell : frame.cells) cell = ScreenCell{U' ', color};
      break;
    default: {
      const int length = input.next() % 8 + 1;
      for (int c = column; c < column + length && c <= Columns; ++c) {
        const std::uint8_t which = input.next();
        const char32_t character = which % 3 == 0 ? U' ' : oneColumnCharacter(which / 3, input.next());
        frame.at(row, c) = ScreenCell{character, color};
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input input{data, size};
  const TerminalControls controls = controlsFor(input.next());
  ScreenWriter writer(controls);
  VTerm* vt = vterm_new(Rows, Columns);
  vterm_set_utf8(vt, 1);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  Frame frame(Rows, Columns);
  for (int update = 0; update < MostUpdates && input.more(); ++update) {
    const int changes = input.next() % 4 + 1;
    for (int i = 0; i < changes; ++i) change(frame, input);
    const std::string bytes = writer.update(frame);
    vterm_input_write(vt, bytes.data(), bytes.size());
    for (int row = 1; row <= Rows; ++row) {
      for (int column = 1; column <= Columns; ++column) {
        // A terminal that wraps at once (am without xenl) would scroll when its last cell is
        // written: that cell stays as it was.
        if (controls.autoMargins && !controls.eatsNewlineGlitch && row == Rows && column == Columns) {
          continue;
        }
        VTermScreenCell raw{};
        vterm_screen_get_cell(screen, VTermPos{row - 1, column - 1}, &raw);
        const ScreenCell& wanted = frame.at(row, column);
        const CellLook look = lookOf(static_cast<std::uint8_t>(wanted.color), writer.colorScheme());
        const char32_t shown = raw.chars[0] == 0 ? U' ' : static_cast<char32_t>(raw.chars[0]);
        // The colour of the look, or the terminal's own where it has no colours.
        const bool foreground = look.foreground < 0
                                    ? VTERM_COLOR_IS_DEFAULT_FG(&raw.fg)
                                    : VTERM_COLOR_IS_INDEXED(&raw.fg) &&
                                          raw.fg.indexed.idx == look.foreground;
        // Black wherever the terminal has colours, the terminal's own elsewhere.
        const bool background = writer.colorScheme().colors
                                    ? VTERM_COLOR_IS_INDEXED(&raw.bg) && raw.bg.indexed.idx == 0
                                    : VTERM_COLOR_IS_DEFAULT_BG(&raw.bg);
        if (shown != wanted.character || !foreground || !background ||
            (raw.attrs.bold != 0) != look.bold || (raw.attrs.blink != 0) != look.blink) {
          std::abort();
        }
      }
    }
    if (frame.cursorVisible) {
      VTermPos cursor{};
      vterm_state_get_cursorpos(vterm_obtain_state(vt), &cursor);
      if (cursor.row + 1 != frame.cursorRow || cursor.col + 1 != frame.cursorColumn) std::abort();
    }
  }
  vterm_free(vt);
  return 0;
}
