// The key panel of the real terminal: its rows right of the 80 x 25 screen, two blank
// columns after it, when the window is wide and tall enough; the screen itself and its
// cursor are never touched here.
#include <algorithm>

#include "console/curses/curses_terminal.h"
#include "console/text/utf8.h"

namespace {

// The grid's heading colour for the headings, grey for the rest.
constexpr std::uint8_t HeadingColor = 3;
constexpr std::uint8_t TextColor = 7;
constexpr int PanelLeft = TextScreen::Columns + KeyPanelGap + 1;  // counted from 1

}  // namespace

void CursesTerminal::showKeyPanel(const std::vector<KeyPanel>& sections) {
  keyPanelRows_ = keyPanelRows(sections);
}

void CursesTerminal::drawKeyPanel(Frame& frame) const {
  if (!keyPanelEnabled_ || frame.columns < PanelLeft - 1 + KeyPanelWidth ||
      frame.rows < TextScreen::Rows) {
    return;
  }
  const int rows = std::min(static_cast<int>(keyPanelRows_.size()), frame.rows);
  for (int row = 1; row <= rows; ++row) {
    const KeyPanelRow& line = keyPanelRows_[static_cast<std::size_t>(row - 1)];
    const std::u32string text = decodeUtf8(line.text);
    const int width = std::min(static_cast<int>(text.size()), KeyPanelWidth);
    for (int i = 0; i < width; ++i) {
      frame.at(row, PanelLeft + i) =
          ScreenCell{text[static_cast<std::size_t>(i)], line.heading ? HeadingColor : TextColor};
    }
  }
}
