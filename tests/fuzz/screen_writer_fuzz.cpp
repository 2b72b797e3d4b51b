// The screen writer on a small window: the input is a terminal type (which forms its
// description has) and a series of screen changes; after every update a terminal emulator
// fed the writer's bytes must show exactly the frame: its characters, colours, attributes and
// the cursor where it shows.
#include <vterm.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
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
  return controls;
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
        const std::uint8_t letter = input.next();
        frame.at(row, c) = ScreenCell{letter % 3 == 0 ? U' ' : static_cast<char32_t>('A' + letter % 26), color};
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
        VTermScreenCell raw{};
        vterm_screen_get_cell(screen, VTermPos{row - 1, column - 1}, &raw);
        const ScreenCell& wanted = frame.at(row, column);
        const CellLook look = lookOf(static_cast<std::uint8_t>(wanted.color), writer.colorScheme());
        const char32_t shown = raw.chars[0] == 0 ? U' ' : static_cast<char32_t>(raw.chars[0]);
        const int foreground = VTERM_COLOR_IS_INDEXED(&raw.fg) ? raw.fg.indexed.idx : -2;
        if (shown != wanted.character || foreground != look.foreground ||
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
