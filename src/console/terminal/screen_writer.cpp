// The diff of the frame to show against what the terminal shows, and the cheapest bytes
// that bring the terminal there.
#include "console/terminal/screen_writer.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "console/text/utf8.h"

namespace {

// Up to this many runs the writer tries every order (a grid move has four or five, the
// edge of a marked block that follows the cursor up to nine); a larger change goes row by
// row, where the order matters little.
constexpr std::size_t MaxOrderedRuns = 9;
// Half of the largest int, which leaves room to add a cost to it without overflow.
constexpr int Unreached = INT_MAX / 2;
constexpr std::uint8_t Grey = 7;

}  // namespace

// A frame with no rows or no columns, or a negative count of either, holds no cells; the counts
// themselves are kept as given.
Frame::Frame(int rowCount, int columnCount)
    : rows(rowCount), columns(columnCount),
      cells(static_cast<std::size_t>(rowCount > 0 && columnCount > 0 ? rowCount * columnCount : 0)) {}

// Both helpers are built from the member, not from the parameter, which is empty after the move.
// PenChanges keeps a reference to it, so controls_ must be initialised first and stay in place.
ScreenWriter::ScreenWriter(TerminalControls controls)
    : controls_(std::move(controls)), pens_(controls_), motions_(controls_) {
  for (int c = 0; c < 128; ++c) asciiBytes_[c] = std::string(1, static_cast<char>(c));
}

std::string ScreenWriter::update(const Frame& frame) {
  std::string out;
  if (!known_ || frame.rows != rows_ || frame.columns != columns_) out += reset(frame);
  // Hidden first, so that it is not seen travelling over what is drawn.
  if (!frame.cursorVisible && cursorShown_ != 0) {
    out += controls_.cursorInvisible;
    cursorShown_ = 0;
  }
  const std::vector<Run> runs = changedRuns(frame);
  const std::vector<int> writtenOver = gapsWrittenOver(frame, runs);
  std::size_t previous = runs.size();
  for (const std::size_t index : cheapestOrder(frame, runs, writtenOver)) {
    Run run = runs[index];
    // Right behind the run before it, where writing the cells between is cheaper.
    if (previous + 1 == index && writtenOver[previous] < Unreached) {
      run.first = runs[previous].last + 1;
    }
    writeRun(out, frame, run);
    previous = index;
  }
  placeCursor(out, frame);
  return out;
}

std::string ScreenWriter::reset(const Frame& frame) {
  rows_ = frame.rows;
  columns_ = frame.columns;
  shown_.assign(static_cast<std::size_t>(rows_ * columns_), ShownCell{});
  // -1 is neither hidden (0) nor shown (1), so both tests for a needed change succeed and the next
  // frame sends its cursor control whichever way it wants it.
  cursorShown_ = -1;
  known_ = true;
  // Whole, once: beyond the attributes it may select the character set.
  std::string out = controls_.exitAttributes;
  pen_ = Pen{};
  const CellLook grey = lookOf(Grey, pens_.scheme());
  // Without colours the grey look is plain text, which a reset already gives, so the change below
  // is empty. With colours the pen stays unknown, and the foreground and background are sent too.
  if (!pens_.scheme().colors && !controls_.exitAttributes.empty()) pen_ = PenChanges::after(grey);
  out += pens_.change(pen_, grey);
  pen_ = PenChanges::after(grey);
  cursor_ = CursorPlace{};
  if (controls_.clearScreen.empty()) return out;
  out += controls_.clearScreen;
  // A clear also homes the cursor. CursorPlace counts rows and columns from 0, the frame from 1.
  cursor_ = CursorPlace{true, 0, 0};
  // A clear gives the pen's black background only where the terminal erases in it.
  if (pens_.scheme().colors && !controls_.backColorErase) return out;
  // The cleared cells count as grey blanks, so the diff passes over those and writes the rest. On
  // the two earlier returns they stay unknown and each writable cell is written.
  for (ShownCell& cell : shown_) cell = ShownCell{true, U' ', grey};
  return out;
}

// On a terminal that wraps at once after the last column, a character in the bottom right cell
// would scroll the whole screen, so that cell is never written as one. An erase may still cover
// it, since it does not move the cursor.
bool ScreenWriter::writable(const Frame& frame, int row, int column) const {
  const bool scrollsAtLastCell = controls_.autoMargins && !controls_.eatsNewlineGlitch;
  return !(scrollsAtLastCell && row == frame.rows && column == frame.columns);
}

bool ScreenWriter::differs(const Frame& frame, int row, int column) const {
  if (!writable(frame, row, column)) return false;
  const ShownCell& shown = shown_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
  return !shown.known || shown.character != frame.at(row, column).character ||
         shown.look != lookAt(frame, row, column);
}

std::vector<ScreenWriter::Run> ScreenWriter::changedRuns(const Frame& frame) {
  std::vector<Run> runs;
  for (int row = 1; row <= frame.rows; ++row) {
    const std::size_t rowStart = runs.size();
    int column = 1;
    while (column <= frame.columns) {
      if (!differs(frame, row, column)) {
        ++column;
        continue;
      }
      const int first = column;
      while (column <= frame.columns && differs(frame, row, column)) ++column;
      const Run run{row, first, column - 1};
      if (runs.empty() || runs.back().row != row) {
        runs.push_back(run);
        continue;
      }
      // Unchanged cells between two runs in the pen of both cost their characters alone
      // when written again: where that is no more than moving over them the runs join.
      // A gap that needs a pen change is left to the order, which weighs writing over it
      // against moving, with the pen changes either way (a reset, say) and the other
      // orders that moving allows.
      Run& before = runs.back();
      const int skip = motions_.cost(CursorPlace{true, row - 1, before.last}, row - 1, first - 1);
      if (samePenThrough(frame, row, before.last, first) && first - before.last - 1 <= skip) {
        before.last = run.last;
      } else {
        runs.push_back(run);
      }
    }
    if (runs.size() > rowStart) eraseRowEnd(frame, row, runs, rowStart);
  }
  return runs;
}

bool ScreenWriter::samePenThrough(const Frame& frame, int row, int last, int first) const {
  const CellLook look = lookAt(frame, row, last);
  for (int column = last + 1; column <= first; ++column) {
    if (lookAt(frame, row, column) != look || frame.at(row, column).character >= 128) return false;
  }
  return true;
}

int ScreenWriter::writingOverCost(const Frame& frame, const Run& run, const Run& next) {
  Pen pen = penAfter(frame, run);
  int cost = 0;
  for (int column = run.last + 1; column < next.first; ++column) {
    const CellLook look = lookAt(frame, run.row, column);
    cost += static_cast<int>(pens_.change(pen, look).size() +
                             characterBytes(frame.at(run.row, column).character).size());
    pen = PenChanges::after(look);
  }
  return cost + static_cast<int>(pens_.change(pen, lookAt(frame, next.row, next.first)).size());
}

std::vector<int> ScreenWriter::gapsWrittenOver(const Frame& frame, const std::vector<Run>& runs) {
  std::vector<int> costs(runs.size(), Unreached);
  for (std::size_t i = 0; i + 1 < runs.size(); ++i) {
    const Run& run = runs[i];
    const Run& next = runs[i + 1];
    if (run.row != next.row || run.erases || next.erases) continue;
    const int over = writingOverCost(frame, run, next);
    if (over <= entryCost(penAfter(frame, run), cursorAfter(frame, run), frame, next)) {
      costs[i] = over;
    }
  }
  return costs;
}

void ScreenWriter::eraseRowEnd(const Frame& frame, int row, std::vector<Run>& runs,
                               std::size_t rowStart) {
  // An erase gives the cells the pen's colour and no attributes; the black background
  // only where the terminal erases in the pen's background.
  if (controls_.clearToLineEnd.empty() || (pens_.scheme().colors && !controls_.backColorErase)) {
    return;
  }
  const CellLook blank = lookAt(frame, row, frame.columns);
  if (frame.at(row, frame.columns).character != U' ' || blank.bold || blank.blink) return;
  // Finds where the row's closing blanks of one look begin, changed or not, since the erase covers
  // them all.
  int first = frame.columns;
  while (first > 1 && frame.at(row, first - 1).character == U' ' &&
         lookAt(frame, row, first - 1) == blank) {
    --first;
  }
  // What writing the changed blanks costs: the blanks, and a move to each run of them.
  int writing = 0;
  for (std::size_t i = rowStart; i < runs.size(); ++i) {
    const int from = std::max(runs[i].first, first);
    if (runs[i].last < from) continue;
    // The 3 is an estimate of a move. With blanks from column 41 of 80 and a run 31 to 80, writing
    // is 40; a 3-byte erase counts as 6, so the run is cut to 31 to 40 and an erase of 41 to 80
    // follows.
    writing += runs[i].last - from + 1 + (runs[i].first >= first ? 3 : 0);
  }
  const int erasing = static_cast<int>(controls_.clearToLineEnd.size()) + 3;
  if (writing == 0 || erasing >= writing) return;
  std::vector<Run> kept(runs.begin(), runs.begin() + static_cast<std::ptrdiff_t>(rowStart));
  for (std::size_t i = rowStart; i < runs.size(); ++i) {
    Run run = runs[i];
    if (run.first >= first) continue;
    run.last = std::min(run.last, first - 1);
    kept.push_back(run);
  }
  // The erase overlaps none of the kept runs, so it may be written before or after them.
  kept.push_back(Run{row, first, frame.columns, true});
  runs = std::move(kept);
}

Pen ScreenWriter::penAfter(const Frame& frame, const Run& run) const {
  return PenChanges::after(lookAt(frame, run.row, run.erases ? run.first : run.last));
}

CursorPlace ScreenWriter::cursorAfter(const Frame& frame, const Run& run) const {
  // An erase leaves the cursor where it was.
  if (run.erases) return CursorPlace{true, run.row - 1, run.first - 1};
  // After the last column the cursor may have wrapped or may wait at the margin, so its place
  // counts as unknown.
  if (run.last >= frame.columns) return CursorPlace{};
  return CursorPlace{true, run.row - 1, run.last};
}

// Only the bytes that depend on the order: the motion and the first pen change. What follows
// inside a run is the same in every order.
int ScreenWriter::entryCost(const Pen& pen, const CursorPlace& cursor, const Frame& frame,
                            const Run& run) {
  return motions_.cost(cursor, run.row - 1, run.first - 1) +
         static_cast<int>(pens_.change(pen, lookAt(frame, run.row, run.first)).size());
}

bool ScreenWriter::cursorPlaced(const Frame& frame) const {
  if (!frame.cursorVisible && !controls_.cursorInvisible.empty()) return false;
  return frame.cursorRow >= 1 && frame.cursorRow <= frame.rows && frame.cursorColumn >= 1 &&
         frame.cursorColumn <= frame.columns;
}

int ScreenWriter::finalCost(const CursorPlace& cursor, const Frame& frame) {
  if (!cursorPlaced(frame)) return 0;
  return motions_.cost(cursor, frame.cursorRow - 1, frame.cursorColumn - 1);
}

// Every order of a few runs, by the cost of the runs written so far and the last one
// (which leaves the cursor and the pen as they are for the next): the cheapest way
// through them all, the final cursor motion included.
std::vector<std::size_t> ScreenWriter::cheapestOrder(const Frame& frame, const std::vector<Run>& runs,
                                                     const std::vector<int>& writtenOver) {
  const std::size_t count = runs.size();
  std::vector<std::size_t> order(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = i;
  if (count <= 1 || count > MaxOrderedRuns) return order;

  std::vector<std::vector<int>> between(count, std::vector<int>(count, 0));
  for (std::size_t from = 0; from < count; ++from) {
    const Pen pen = penAfter(frame, runs[from]);
    const CursorPlace cursor = cursorAfter(frame, runs[from]);
    for (std::size_t to = 0; to < count; ++to) {
      if (to != from) between[from][to] = entryCost(pen, cursor, frame, runs[to]);
    }
    if (from + 1 < count) {
      between[from][from + 1] = std::min(between[from][from + 1], writtenOver[from]);
    }
  }
  const std::size_t sets = std::size_t{1} << count;
  std::vector<int> cost(sets * count, Unreached);
  std::vector<std::size_t> previous(sets * count, count);
  for (std::size_t first = 0; first < count; ++first) {
    cost[(std::size_t{1} << first) * count + first] = entryCost(pen_, cursor_, frame, runs[first]);
  }
  for (std::size_t set = 1; set < sets; ++set) {
    for (std::size_t last = 0; last < count; ++last) {
      const int so = cost[set * count + last];
      if (so >= Unreached) continue;
      for (std::size_t next = 0; next < count; ++next) {
        if ((set >> next) & 1) continue;
        const std::size_t grown = set | (std::size_t{1} << next);
        const int total = so + between[last][next];
        if (total < cost[grown * count + next]) {
          cost[grown * count + next] = total;
          previous[grown * count + next] = last;
        }
      }
    }
  }
  const std::size_t all = sets - 1;
  std::size_t last = 0;
  int best = Unreached;
  for (std::size_t end = 0; end < count; ++end) {
    const int total = cost[all * count + end] + finalCost(cursorAfter(frame, runs[end]), frame);
    if (total < best) {
      best = total;
      last = end;
    }
  }
  std::size_t set = all;
  for (std::size_t i = count; i-- > 0;) {
    order[i] = last;
    const std::size_t before = previous[set * count + last];
    set &= ~(std::size_t{1} << last);
    last = before;
  }
  return order;
}

// The motion and pen changes start from cursor_ and pen_, so both must match the terminal on entry
// and are brought up to date for the next run.
void ScreenWriter::writeRun(std::string& out, const Frame& frame, const Run& run) {
  out += motions_.motion(cursor_, run.row - 1, run.first - 1);
  if (run.erases) {
    const CellLook look = lookAt(frame, run.row, run.first);
    out += pens_.change(pen_, look);
    pen_ = PenChanges::after(look);
    out += controls_.clearToLineEnd;
    for (int column = run.first; column <= run.last; ++column) {
      shown_[static_cast<std::size_t>((run.row - 1) * columns_ + column - 1)] =
          ShownCell{true, U' ', look};
    }
    cursor_ = cursorAfter(frame, run);
    return;
  }
  for (int column = run.first; column <= run.last; ++column) {
    const CellLook look = lookAt(frame, run.row, column);
    out += pens_.change(pen_, look);
    pen_ = PenChanges::after(look);
    const char32_t character = frame.at(run.row, column).character;
    out += characterBytes(character);
    shown_[static_cast<std::size_t>((run.row - 1) * columns_ + column - 1)] =
        ShownCell{true, character, look};
  }
  cursor_ = cursorAfter(frame, run);
}

void ScreenWriter::placeCursor(std::string& out, const Frame& frame) {
  if (!cursorPlaced(frame)) return;
  out += motions_.motion(cursor_, frame.cursorRow - 1, frame.cursorColumn - 1);
  cursor_ = CursorPlace{true, frame.cursorRow - 1, frame.cursorColumn - 1};
  if (frame.cursorVisible && cursorShown_ != 1) {
    out += controls_.cursorVisible;
    out += controls_.cursorShape;
    cursorShown_ = 1;
  }
}

// For a character from 128 up, the reference is to a shared buffer that the next such call
// overwrites, so it must be used at once.
const std::string& ScreenWriter::characterBytes(char32_t character) {
  if (character < 128) return asciiBytes_[character];
  otherBytes_ = controls_.characterBytes ? controls_.characterBytes(character)
                                         : encodeUtf8(character);
  return otherBytes_;
}
