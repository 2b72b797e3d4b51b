#include "console/terminal/text_screen.h"

#include "console/text/utf8.h"

TextScreen::TextScreen() { clear(); }

void TextScreen::clear() {
  for (auto& row : cells_) row.fill(ScreenCell{U' ', color_});
  row_ = 1;
  column_ = 1;
  ++revision_;
}

void TextScreen::put(char32_t character) {
  if (cursorPending()) lineEnd();
  cells_[row_ - 1][column_ - 1] = ScreenCell{character, color_};
  ++column_;
  ++revision_;
}

void TextScreen::lineEnd() {
  if (row_ >= ScrollRows) {
    scrollUp();
    row_ = ScrollRows;
  } else {
    ++row_;
  }
  column_ = 1;
  ++revision_;
}

void TextScreen::moveCursor(int row, int column) {
  row_ = row;
  column_ = column;
  ++revision_;
}

std::string TextScreen::rowText(int row) const {
  std::string text;
  for (const ScreenCell& cell : cells_[row - 1]) text += encodeUtf8(cell.character);
  return text;
}

// Rows 1 to 24 move up one row; row 25 stays as it is. The new row 24 is blank in the
// current colour, as the PC's BIOS scroll leaves it.
void TextScreen::scrollUp() {
  for (int row = 1; row < ScrollRows; ++row) cells_[row - 1] = cells_[row];
  cells_[ScrollRows - 1].fill(ScreenCell{U' ', color_});
}
