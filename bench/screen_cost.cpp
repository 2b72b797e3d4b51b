#include "screen_cost.h"

#include <algorithm>
#include <string>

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

// The shortest SGR sequence from pen to look: either the changed parts alone, or a reset
// (an empty first parameter) followed by whatever look has beyond the default.
int attributeCost(const e2e::Cell& pen, const e2e::Cell& look) {
  if (pen.color == look.color && pen.blink == look.blink && pen.bold == look.bold) return 0;
  std::vector<int> changed;
  if (pen.color != look.color) changed.push_back(colorParameterLength(look.color));
  if (pen.blink != look.blink) changed.push_back(look.blink ? 1 : 2);
  if (pen.bold != look.bold) changed.push_back(look.bold ? 1 : 2);
  std::vector<int> fromReset;
  if (look.color != 7) fromReset.push_back(colorParameterLength(look.color));
  if (look.blink) fromReset.push_back(1);
  if (look.bold) fromReset.push_back(1);
  auto sequenceCost = [](const std::vector<int>& parameters) {
    int cost = 3;
    for (const int length : parameters) cost += length;
    return cost + static_cast<int>(parameters.size()) - 1;
  };
  const int incremental = sequenceCost(changed);
  // "CSI m" alone, or "CSI ;" and the parameters.
  const int reset = fromReset.empty() ? 3 : sequenceCost(fromReset) + 1;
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

bool sameLook(const e2e::Cell& a, const e2e::Cell& b) {
  return a.ch == b.ch && a.color == b.color && a.blink == b.blink && a.bold == b.bold;
}

int minimumUpdateBytes(const ScreenSnapshot& before, const ScreenSnapshot& after) {
  const int rows = std::min(before.rows, after.rows);
  const int columns = std::min(before.columns, after.columns);
  e2e::CursorPosition cursor = before.cursor;
  e2e::Cell pen = before.pen;
  int total = 0;
  bool wroteOnRow = false;
  for (int row = 1; row <= rows; ++row) {
    wroteOnRow = false;
    for (int column = 1; column <= columns; ++column) {
      const e2e::Cell& wanted = after.at(row, column);
      if (sameLook(before.at(row, column), wanted)) continue;
      const e2e::CursorPosition target{row, column};
      int move = cursorMotion(cursor, target);
      // Writing over the unchanged cells between may be cheaper than skipping them.
      if (wroteOnRow && cursor.row == row && cursor.column < column) {
        int over = 0;
        e2e::Cell overPen = pen;
        for (int between = cursor.column; between < column; ++between) {
          const e2e::Cell& shown = after.at(row, between);
          over += attributeCost(overPen, shown) + characterBytes(shown);
          overPen = shown;
        }
        over += attributeCost(overPen, wanted) - attributeCost(pen, wanted);
        move = std::min(move, over);
      }
      total += move + attributeCost(pen, wanted) + characterBytes(wanted);
      pen = wanted;
      cursor = target;
      // Past column 80 the cursor waits on the last column.
      cursor.column = std::min(column + 1, columns);
      wroteOnRow = true;
    }
  }
  if (after.cursorVisible) total += cursorMotion(cursor, after.cursor);
  return total;
}
