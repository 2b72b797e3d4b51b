// The 80 x 25 colour text screen as data: characters, colours and the cursor, with every
// printing rule (pending position after column 80, wrapping, scrolling rows 1 to 24 only).
// No input or output happens here; a Terminal shows it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// Four bytes a cell, since the screen is kept in more than one copy: a code point needs
// 21 bits.
struct ScreenCell {
  char32_t character : 24 = U' ';
  // Foreground 0 to 31 on black; 16 and above blink in colour (value - 16).
  std::uint32_t color : 8 = 7;

  bool operator==(const ScreenCell&) const = default;
};
static_assert(sizeof(ScreenCell) == 4);

class TextScreen {
 public:
  static constexpr int Rows = 25;
  static constexpr int Columns = 80;
  // Rows 1 to 24 scroll; row 25 is reached only by positioning.
  static constexpr int ScrollRows = 24;

  TextScreen();

  // All cells blank in the current colour, cursor to (1, 1).
  void clear();
  // Writes one character at the cursor in the current colour. From the pending position
  // behind column 80 a line end is made first.
  void put(char32_t character);
  // Column 1 of the next row; on row 24 or 25 rows 1 to 24 scroll up and the cursor goes
  // to the start of row 24.
  void lineEnd();
  // Row 1 to 25, column 1 to 80; the caller checks the range.
  void moveCursor(int row, int column);
  void setColor(std::uint8_t color) { color_ = color; }
  // The blinking text cursor shows only while the console waits for typed entry.
  void setCursorVisible(bool visible) { cursorVisible_ = visible; ++revision_; }
  bool cursorVisible() const { return cursorVisible_; }

  std::uint8_t color() const { return color_; }
  int cursorRow() const { return row_; }
  // 1 to 80; 81 means the pending position behind the last column.
  int cursorColumnRaw() const { return column_; }
  bool cursorPending() const { return column_ > Columns; }

  const ScreenCell& cell(int row, int column) const { return cells_[row - 1][column - 1]; }
  // The 80 characters of a row as UTF-8, trailing blanks kept.
  std::string rowText(int row) const;

  // Rises on every change, so a terminal can tell that there is something to show.
  std::uint64_t revision() const { return revision_; }

 private:
  void scrollUp();

  std::array<std::array<ScreenCell, Columns>, Rows> cells_{};
  int row_ = 1;
  int column_ = 1;
  std::uint8_t color_ = 7;
  bool cursorVisible_ = false;
  std::uint64_t revision_ = 0;
};
