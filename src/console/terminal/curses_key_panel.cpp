// The key panel of the real terminal: drawn with ncurses right of the 80 x 25 screen, two
// blank columns after it, when the window is wide and tall enough; the screen itself and
// its cursor are never touched here.
#include <algorithm>

#include "console/terminal/curses_terminal.h"

#define NCURSES_NOMACROS
#include <curses.h>

namespace {

// The grid's heading colour for the headings, grey for the rest (PC colours 3 and 7, the
// colour pairs being the PC colour plus one).
constexpr short HeadingPair = 3 + 1;
constexpr short TextPair = 7 + 1;
constexpr int PanelLeft = TextScreen::Columns + KeyPanelGap;  // counted from 0

}  // namespace

void CursesTerminal::showKeyPanel(const std::vector<KeyPanel>& sections) {
  std::vector<KeyPanelRow> rows = keyPanelRows(sections);
  if (rows == keyPanelRows_) return;
  keyPanelRows_ = std::move(rows);
  keyPanelDue_ = true;
}

void CursesTerminal::drawKeyPanel() {
  keyPanelDue_ = false;
  if (!keyPanelEnabled_ || COLS < PanelLeft + KeyPanelWidth || LINES < TextScreen::Rows) return;
  for (int row = 0; row < LINES; ++row) {
    move(row, TextScreen::Columns);
    clrtoeol();
  }
  const int rows = std::min(static_cast<int>(keyPanelRows_.size()), LINES);
  for (int row = 0; row < rows; ++row) {
    const KeyPanelRow& line = keyPanelRows_[static_cast<std::size_t>(row)];
    attr_t attributes = A_NORMAL;
    if (colors_) attributes |= COLOR_PAIR(line.heading ? HeadingPair : TextPair);
    attrset(attributes);
    mvaddnstr(row, PanelLeft, line.text.c_str(), KeyPanelWidth);
  }
  attrset(A_NORMAL);
}
