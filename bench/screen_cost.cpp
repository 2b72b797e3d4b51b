#include "screen_cost.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "console/text/utf8.h"

namespace {

int digits(int n) { return static_cast<int>(std::to_string(n).size()); }

// CSI, the number unless it is the default 1, the final byte.
int csiCost(int n) { return 3 + (n > 1 ? digits(n) : 0); }

int characterBytes(const e2e::Cell& cell) { return static_cast<int>(encodeUtf8(cell.ch).size()); }

// The SGR parameter text of a colour index: 30-37, 90-97, or 38;5;n.
int colorParameterLength(int color) {
  if (color >= 0 && color < 16) return 2;
  return 5 + digits(std::max(color, 0));
}

// The colour a cell's SGR sets: a bold cell of a bright colour 8 to 15 is the plain colour
// made bright by bold, on a terminal of eight colours (the harness reads bold on 0 to 7 as
// 8 to 15).
int sentColor(const e2e::Cell& cell) {
  return cell.bold && cell.color >= 8 && cell.color < 16 ? cell.color - 8 : cell.color;
}

// The shortest SGR sequence from pen to look: either the changed parts alone, or a reset
// (an empty first parameter) followed by the look's colour, the black background (the
// terminal's own colours need not be grey on black) and its attributes; on a terminal
// without colours, the attributes alone.
int attributeCost(const e2e::Cell& pen, const e2e::Cell& look, bool colors) {
  if (pen.color == look.color && pen.blink == look.blink && pen.bold == look.bold) return 0;
  std::vector<int> changed;
  if (sentColor(pen) != sentColor(look)) changed.push_back(colorParameterLength(sentColor(look)));
  if (pen.blink != look.blink) changed.push_back(look.blink ? 1 : 2);
  if (pen.bold != look.bold) changed.push_back(look.bold ? 1 : 2);
  std::vector<int> fromReset;
  if (colors) {
    fromReset.push_back(colorParameterLength(sentColor(look)));
    fromReset.push_back(2);  // 40, black
  }
  if (look.blink) fromReset.push_back(1);
  if (look.bold) fromReset.push_back(1);
  auto sequenceCost = [](const std::vector<int>& parameters) {
    int cost = 3;
    for (const int length : parameters) cost += length;
    return cost + static_cast<int>(parameters.size()) - 1;
  };
  const int incremental = sequenceCost(changed);
  // "CSI ;" and the parameters.
  const int reset = sequenceCost(fromReset) + 1;
  return std::min(incremental, reset);
}

int horizontalMotion(int from, int to) {
  if (from == to) return 0;
  const int address = csiCost(to);  // HPA
  if (to > from) return std::min(csiCost(to - from), address);
  const int back = from - to;
  int best = std::min({csiCost(back), address, back});  // CUB, HPA, BS each
  if (to == 1) best = 1;                                // CR
  return std::min(best, 1 + (to > 1 ? csiCost(to - 1) : 0));
}

int verticalMotion(int from, int to) {
  if (from == to) return 0;
  const int address = csiCost(to);  // VPA
  if (to > from) return std::min({to - from, csiCost(to - from), address});  // LF, CUD, VPA
  return std::min({csiCost(from - to), address, 2 * (from - to)});           // CUU, VPA, RI
}

int cursorMotion(e2e::CursorPosition from, e2e::CursorPosition to) {
  if (from == to) return 0;
  const int absolute = 3 + (to.row > 1 ? digits(to.row) : 0) + (to.column > 1 ? 1 + digits(to.column) : 0);
  return std::min(absolute, verticalMotion(from.row, to.row) + horizontalMotion(from.column, to.column));
}

}  // namespace

ScreenSnapshot takeSnapshot(const e2e::EditorProcess& program) {
  ScreenSnapshot snapshot;
  snapshot.rows = program.rows();
  snapshot.columns = program.columns();
  snapshot.cells.reserve(static_cast<std::size_t>(snapshot.rows * snapshot.columns));
  for (int row = 1; row <= snapshot.rows; ++row) {
    for (int column = 1; column <= snapshot.columns; ++column) {
      snapshot.cells.push_back(program.cell(row, column));
    }
  }
  snapshot.cursor = program.cursor();
  snapshot.cursorVisible = program.cursorVisible();
  snapshot.pen = program.pen();
  return snapshot;
}

ScreenSnapshot blankSnapshot(const e2e::EditorProcess& program) {
  ScreenSnapshot snapshot;
  snapshot.rows = program.rows();
  snapshot.columns = program.columns();
  snapshot.cells.resize(static_cast<std::size_t>(snapshot.rows * snapshot.columns));
  snapshot.cursor = {1, 1};
  return snapshot;
}

bool sameLook(const e2e::Cell& a, const e2e::Cell& b) {
  return a.ch == b.ch && a.color == b.color && a.blink == b.blink && a.bold == b.bold;
}

namespace {

// Changed cells first to last of one row, written left to right; or, erasing, blanked from
// first to the end of the row (CSI K) in the pen of the first.
struct Run {
  int row;
  int first;
  int last;
  bool erases = false;
};

constexpr int EraseBytes = 3;

int runBytes(const ScreenSnapshot& after, const Run& run) {
  if (run.erases) return EraseBytes;
  int bytes = 0;
  for (int column = run.first; column <= run.last; ++column) {
    const e2e::Cell& cell = after.at(run.row, column);
    if (column > run.first) bytes += attributeCost(after.at(run.row, column - 1), cell, after.colors);
    bytes += characterBytes(cell);
  }
  return bytes;
}

// What it costs to start writing run from the cursor and pen.
int entryCost(e2e::CursorPosition cursor, const e2e::Cell& pen, const ScreenSnapshot& after,
              const Run& run) {
  return cursorMotion(cursor, {run.row, run.first}) +
         attributeCost(pen, after.at(run.row, run.first), after.colors);
}

// What going on from run to next costs by writing the cells between them again (next the
// following run of the same row), up to the pen of next's first cell; unreached where next
// is not such a run.
int writingOverCost(const ScreenSnapshot& after, const Run& run, const Run& next) {
  if (run.row != next.row || run.erases || next.erases || next.first <= run.last) return 1 << 28;
  const Run gap{run.row, run.last, next.first};
  return runBytes(after, gap) - characterBytes(after.at(run.row, run.last)) -
         characterBytes(after.at(run.row, next.first));
}

// Past the last column the cursor waits on it; an erase leaves it in place.
e2e::CursorPosition cursorAfter(const ScreenSnapshot& after, const Run& run) {
  if (run.erases) return {run.row, run.first};
  return {run.row, std::min(run.last + 1, after.columns)};
}

const e2e::Cell& penAfter(const ScreenSnapshot& after, const Run& run) {
  return after.at(run.row, run.erases ? run.first : run.last);
}

// Blanks of one plain look at the end of a row, from first on, that one erase (CSI K)
// could make instead of the runs that reach into them.
struct RowEnd {
  int row;
  int first;
};

// The row's end of plain blanks where a run of the row reaches into it; nothing otherwise.
std::optional<RowEnd> erasableEnd(const ScreenSnapshot& after, int row, int columns,
                                  const std::vector<Run>& runs, std::size_t rowStart) {
  const e2e::Cell& blank = after.at(row, columns);
  if (blank.ch != U' ' || blank.bold || blank.blink) return std::nullopt;
  int first = columns;
  while (first > 1 && sameLook(after.at(row, first - 1), blank)) --first;
  for (std::size_t i = rowStart; i < runs.size(); ++i) {
    if (runs[i].last >= first) return RowEnd{row, first};
  }
  return std::nullopt;
}

// The runs with the row's end erased: the runs of the row cut before it, then the erase.
std::vector<Run> withErasedEnd(const std::vector<Run>& runs, RowEnd end, int columns) {
  std::vector<Run> result;
  bool erased = false;
  for (const Run& run : runs) {
    if (run.row == end.row) {
      if (run.first < end.first) {
        result.push_back(Run{run.row, run.first, std::min(run.last, end.first - 1)});
      }
      continue;
    }
    if (!erased && run.row > end.row) {
      result.push_back(Run{end.row, end.first, columns, true});
      erased = true;
    }
    result.push_back(run);
  }
  if (!erased) result.push_back(Run{end.row, end.first, columns, true});
  return result;
}

// The changed cells in runs; the unchanged cells between two runs of a row join them where
// they are of one look with both and writing them again costs no more than moving over
// them (the order weighs every other gap). Each row whose end could be erased instead is
// named in ends.
std::vector<Run> changedRuns(const ScreenSnapshot& before, const ScreenSnapshot& after, int rows,
                             int columns, std::vector<RowEnd>& ends) {
  std::vector<Run> runs;
  for (int row = 1; row <= rows; ++row) {
    const std::size_t rowStart = runs.size();
    for (int column = 1; column <= columns; ++column) {
      if (sameLook(before.at(row, column), after.at(row, column))) continue;
      if (!runs.empty() && runs.back().row == row && runs.back().last == column - 1) {
        runs.back().last = column;
        continue;
      }
      // A gap in one look throughout costs its characters alone: joined where that is no
      // more than the motion over it. Any other gap is weighed in the order.
      if (!runs.empty() && runs.back().row == row) {
        Run& last = runs.back();
        const int skip = cursorMotion({row, last.last + 1}, {row, column});
        bool oneLook = true;
        for (int between = last.last + 1; between <= column && oneLook; ++between) {
          const e2e::Cell& cell = after.at(row, between);
          oneLook = attributeCost(after.at(row, last.last), cell, after.colors) == 0 &&
                    characterBytes(cell) == 1;
        }
        if (oneLook && column - last.last - 1 <= skip) {
          last.last = column;
          continue;
        }
      }
      runs.push_back(Run{row, column, column});
    }
    if (runs.size() > rowStart) {
      if (const std::optional<RowEnd> end = erasableEnd(after, row, columns, runs, rowStart)) {
        ends.push_back(*end);
      }
    }
  }
  return runs;
}

// The fewest bytes that write the runs: every order of a few runs, by the set written and
// the last one (which leaves cursor and pen for the next), a run that follows the one
// before it in its row reached by moving or by writing the cells between, whichever is
// cheaper with the pen changes each needs; row by row for many.
int orderedRunBytes(const ScreenSnapshot& before, const ScreenSnapshot& after,
                    const std::vector<Run>& runs) {
  constexpr std::size_t MaxOrdered = 9;
  const std::size_t count = runs.size();
  int inside = 0;
  for (const Run& run : runs) inside += runBytes(after, run);
  auto finalMotion = [&](e2e::CursorPosition cursor) {
    return after.cursorVisible ? cursorMotion(cursor, after.cursor) : 0;
  };
  if (count == 0) return finalMotion(before.cursor);
  if (count > MaxOrdered) {
    int total = inside;
    e2e::CursorPosition cursor = before.cursor;
    e2e::Cell pen = before.pen;
    for (std::size_t i = 0; i < count; ++i) {
      const Run& run = runs[i];
      const int entry = entryCost(cursor, pen, after, run);
      total += i > 0 ? std::min(entry, writingOverCost(after, runs[i - 1], run)) : entry;
      cursor = cursorAfter(after, run);
      pen = penAfter(after, run);
    }
    return total + finalMotion(cursor);
  }
  constexpr int Unreached = 1 << 28;
  const std::size_t sets = std::size_t{1} << count;
  std::vector<int> cost(sets * count, Unreached);
  for (std::size_t i = 0; i < count; ++i) {
    cost[(std::size_t{1} << i) * count + i] = entryCost(before.cursor, before.pen, after, runs[i]);
  }
  for (std::size_t set = 1; set < sets; ++set) {
    for (std::size_t last = 0; last < count; ++last) {
      const int so = cost[set * count + last];
      if (so >= Unreached) continue;
      const e2e::CursorPosition cursor = cursorAfter(after, runs[last]);
      const e2e::Cell& pen = penAfter(after, runs[last]);
      for (std::size_t next = 0; next < count; ++next) {
        if ((set >> next) & 1) continue;
        int& slot = cost[(set | (std::size_t{1} << next)) * count + next];
        int entry = entryCost(cursor, pen, after, runs[next]);
        if (next == last + 1) entry = std::min(entry, writingOverCost(after, runs[last], runs[next]));
        slot = std::min(slot, so + entry);
      }
    }
  }
  int best = Unreached;
  for (std::size_t last = 0; last < count; ++last) {
    best = std::min(best, cost[(sets - 1) * count + last] + finalMotion(cursorAfter(after, runs[last])));
  }
  return inside + best;
}

}  // namespace

// Whether to erase each row's end or write its blanks is decided by this model's own count
// of the bytes: starting from no erase and from every erase, each row's choice is turned
// over where that makes the whole update cheaper, and the cheaper of the two plans stands.
int minimumUpdateBytes(const ScreenSnapshot& before, const ScreenSnapshot& after) {
  const int rows = std::min(before.rows, after.rows);
  const int columns = std::min(before.columns, after.columns);
  std::vector<RowEnd> ends;
  const std::vector<Run> runs = changedRuns(before, after, rows, columns, ends);
  auto planBytes = [&](const std::vector<bool>& erased) {
    std::vector<Run> plan = runs;
    for (std::size_t i = 0; i < ends.size(); ++i) {
      if (erased[i]) plan = withErasedEnd(plan, ends[i], columns);
    }
    return orderedRunBytes(before, after, plan);
  };
  int best = 1 << 30;
  for (const bool start : {false, true}) {
    std::vector<bool> erased(ends.size(), start);
    int bytes = planBytes(erased);
    for (std::size_t i = 0; i < ends.size(); ++i) {
      erased[i] = !erased[i];
      const int turned = planBytes(erased);
      if (turned < bytes) {
        bytes = turned;
      } else {
        erased[i] = !erased[i];
      }
    }
    best = std::min(best, bytes);
  }
  return best;
}
