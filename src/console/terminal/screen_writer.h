// Our own screen update: the writer keeps what the terminal shows (every cell with its
// look, the cursor, the pen), compares it with the frame to show, and sends only what
// changed: runs of changed cells in the cheapest order, each pen change as the shortest the
// terminal allows, the cheapest cursor motion between them, nothing after. All of it in
// the terminal's own strings (TerminalControls); the bytes are returned, not written, so
// that every rule is tested without a terminal.
#pragma once

#include <string>
#include <vector>

#include "console/terminal/cursor_motion.h"
#include "console/terminal/pen_changes.h"
#include "console/terminal/terminal_controls.h"
#include "console/terminal/text_screen.h"

// What the whole window is to show: its cells row by row (a character and a PC colour
// each) and the cursor, counted from 1.
struct Frame {
  int rows = 0;
  int columns = 0;
  std::vector<ScreenCell> cells;
  int cursorRow = 1;
  int cursorColumn = 1;
  bool cursorVisible = false;

  Frame() = default;
  // A window of blanks, grey on black, with the cursor hidden.
  Frame(int rowCount, int columnCount);
  ScreenCell& at(int row, int column) {
    return cells[static_cast<std::size_t>((row - 1) * columns + column - 1)];
  }
  const ScreenCell& at(int row, int column) const {
    return cells[static_cast<std::size_t>((row - 1) * columns + column - 1)];
  }
};

class ScreenWriter {
 public:
  explicit ScreenWriter(TerminalControls controls);
  ScreenWriter(const ScreenWriter&) = delete;
  ScreenWriter& operator=(const ScreenWriter&) = delete;

  // The terminal shows something unknown (taken over, resized, continued after a stop):
  // the next update resets the pen, clears the window and draws every cell.
  void forget() { known_ = false; }
  // The bytes that turn what the terminal shows into frame. Afterwards the writer holds
  // that the terminal shows frame.
  std::string update(const Frame& frame);

  const ColorScheme& colorScheme() const { return pens_.scheme(); }

 private:
  // A cell as the terminal shows it; unknown until written (after a clear that could not
  // give it the black background, say).
  struct ShownCell {
    bool known = false;
    char32_t character = U' ';
    CellLook look;
  };
  // Cells first to last of one row, written left to right; or, erasing, blanked from first
  // to the end of the row in the pen of the first.
  struct Run {
    int row;
    int first;
    int last;
    bool erases = false;
  };

  std::string reset(const Frame& frame);
  bool differs(const Frame& frame, int row, int column) const;
  std::vector<Run> changedRuns(const Frame& frame);
  // Where erasing the end of the row is cheaper than writing its changed cells, the runs of
  // the row end before the blanks and an erasing run blanks them.
  void eraseRowEnd(const Frame& frame, int row, std::vector<Run>& runs, std::size_t rowStart);
  // Whether the cells of a row from last to first are all in one look, so that writing
  // those between needs no pen change.
  bool samePenThrough(const Frame& frame, int row, int last, int first) const;
  // What writing the unchanged cells between run and next (next in the same row) costs,
  // the pen changes included, up to the pen of next's first cell.
  int writingOverCost(const Frame& frame, const Run& run, const Run& next);
  // For each run, the cost of going on to the next run of its row by writing the cells
  // between, where that is no dearer than moving there; unreached otherwise.
  std::vector<int> gapsWrittenOver(const Frame& frame, const std::vector<Run>& runs);
  // The order to write the runs in: every order of a few, with the gaps written over
  // where the next run follows its neighbour; row by row for many.
  std::vector<std::size_t> cheapestOrder(const Frame& frame, const std::vector<Run>& runs,
                                         const std::vector<int>& writtenOver);
  // What writing a run costs from the pen and cursor it starts with, and what they are after.
  int entryCost(const Pen& pen, const CursorPlace& cursor, const Frame& frame, const Run& run);
  Pen penAfter(const Frame& frame, const Run& run) const;
  CursorPlace cursorAfter(const Frame& frame, const Run& run) const;
  int finalCost(const CursorPlace& cursor, const Frame& frame);
  // Whether the cursor ends the update in the frame's place: where it shows, and where the
  // terminal cannot hide it.
  bool cursorPlaced(const Frame& frame) const;
  // Whether the cell may be written: on a terminal that scrolls when its last cell is
  // written, that one cannot be.
  bool writable(const Frame& frame, int row, int column) const;
  void writeRun(std::string& out, const Frame& frame, const Run& run);
  void placeCursor(std::string& out, const Frame& frame);
  const std::string& characterBytes(char32_t character);
  CellLook lookAt(const Frame& frame, int row, int column) const {
    return lookOf(static_cast<std::uint8_t>(frame.at(row, column).color), pens_.scheme());
  }

  TerminalControls controls_;
  PenChanges pens_;
  CursorMotions motions_;
  bool known_ = false;
  int rows_ = 0;
  int columns_ = 0;
  std::vector<ShownCell> shown_;
  Pen pen_;
  CursorPlace cursor_;
  int cursorShown_ = -1;  // the visibility the terminal has; -1 unknown
  std::string asciiBytes_[128];
  std::string otherBytes_;
};
