// The fewest bytes a terminal must receive to turn one screen into another: the changed
// characters, the shortest colour and attribute changes between them, and the cheapest
// cursor motion from each changed run to the next.
#pragma once

#include <vector>

#include "e2e/harness.h"

// The screen as the terminal shows it, with the cursor and the pen it would write in next.
struct ScreenSnapshot {
  int rows = 0;
  int columns = 0;
  std::vector<e2e::Cell> cells;  // row by row
  e2e::CursorPosition cursor;
  bool cursorVisible = false;
  e2e::Cell pen;
  // Whether the terminal has colours: without them a reset sets no colour again.
  bool colors = true;

  const e2e::Cell& at(int row, int column) const {
    return cells[static_cast<std::size_t>((row - 1) * columns + column - 1)];
  }
};

ScreenSnapshot takeSnapshot(const e2e::EditorProcess& program);
// A blank window of the program's size, as a terminal shows it before anything is drawn.
ScreenSnapshot blankSnapshot(const e2e::EditorProcess& program);

// Whether two cells look the same (character, colour, blink, bold).
bool sameLook(const e2e::Cell& a, const e2e::Cell& b);

// The fewest bytes from before to after on a VT100-style terminal with ECMA-48 colours, the
// benchmark's own model of one: the changed cells in runs, written in the cheapest order
// (every order of up to nine runs; row by row beyond), each gap between two runs of a row
// either skipped by the cheapest cursor motion (absolute, relative, column or row address,
// CR, LF, BS) or written over with what it already shows, a row's end of blanks erased
// where that is cheaper than writing them, and every change of colour or
// attribute its shortest SGR sequence (a reset sets the black background again). The
// cursor ends where after shows it when it is visible.
int minimumUpdateBytes(const ScreenSnapshot& before, const ScreenSnapshot& after);
