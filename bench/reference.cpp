// The benchmark's yardstick: the grid editor's screen done by hand on ncurses and nothing
// more. It reads the first robot's 144 codes from ZARVDAT1.DAT and one 79-character
// description per cell from REFERENCE.TXT, draws the headings, the 16 x 9 grid with a
// blinking yellow cursor cell and the description on row 23, moves the cursor cell with the
// arrow keys and calls refresh() once per key. q, or the end of the input, ends it.
#include <curses.h>

#include <clocale>
#include <cstdio>
#include <cstring>

namespace {

constexpr int Columns = 16;
constexpr int Rows = 9;
constexpr int DescriptionWidth = 79;

// Colour pairs, each on black: grey text, cyan headers, white codes, the yellow cursor.
constexpr short GreyPair = 1;
constexpr short CyanPair = 2;
constexpr short WhitePair = 3;
constexpr short YellowPair = 4;

int codes[Columns][Rows];
char descriptions[Columns][Rows][DescriptionWidth + 2];

bool readFixture() {
  std::FILE* record = std::fopen("ZARVDAT1.DAT", "r");
  if (record == nullptr) return false;
  bool ok = true;
  // The record holds the program column by column.
  for (int x = 0; x < Columns && ok; ++x) {
    for (int y = 0; y < Rows && ok; ++y) ok = std::fscanf(record, "%d", &codes[x][y]) == 1;
  }
  std::fclose(record);
  std::FILE* texts = std::fopen("REFERENCE.TXT", "r");
  if (texts == nullptr) return false;
  for (int x = 0; x < Columns && ok; ++x) {
    for (int y = 0; y < Rows && ok; ++y) {
      char* line = descriptions[x][y];
      ok = std::fgets(line, sizeof descriptions[x][y], texts) != nullptr;
      if (ok) line[std::strcspn(line, "\r\n")] = '\0';
    }
  }
  std::fclose(texts);
  return ok;
}

// Cell (x, y), counted from 0, at the grid editor's place: the code with a blank before and
// after it.
void drawCell(int x, int y, short pair, attr_t attributes) {
  attrset(COLOR_PAIR(pair) | attributes);
  mvprintw(2 * y + 5, 4 * x + 3, " %d ", codes[x][y]);
}

void drawDescription(int x, int y) {
  attrset(COLOR_PAIR(GreyPair));
  mvaddstr(22, 0, descriptions[x][y]);
}

void drawScreen() {
  attrset(COLOR_PAIR(GreyPair));
  mvaddstr(0, 0, "PROGRAM OF ROBOT # 1     (Press 'Q' to return to menu)");
  mvaddstr(1, 0, "For instructions and descriptions of number codes see file 'MOX.TXT'");
  mvaddstr(2, 0, "TO SAVE OR LOAD A PROGRAM YOU MUST RETURN TO THE MAIN MENU.");
  mvaddstr(3, 0, "CURSOR KEYS-MOVE CURSOR    Q-RETURN TO MENU    SPACE-EDIT PROGRAM ELEMENT");
  attrset(COLOR_PAIR(CyanPair));
  for (int x = 0; x < Columns; ++x) mvprintw(4, 4 * x + 3, " %d:", x + 1);
  for (int y = 0; y < Rows; ++y) mvprintw(2 * y + 5, 0, " %d:", y + 1);
  for (int x = 0; x < Columns; ++x) {
    for (int y = 0; y < Rows; ++y) drawCell(x, y, WhitePair, A_NORMAL);
  }
}

}  // namespace

int main() {
  std::setlocale(LC_ALL, "");
  if (!readFixture()) {
    std::fputs("zozizavi-reference: cannot read ZARVDAT1.DAT and REFERENCE.TXT\n", stderr);
    return 1;
  }
  initscr();
  raw();
  noecho();
  keypad(stdscr, TRUE);
  curs_set(0);
  leaveok(stdscr, TRUE);
  start_color();
  init_pair(GreyPair, COLOR_WHITE, COLOR_BLACK);
  init_pair(CyanPair, COLOR_CYAN, COLOR_BLACK);
  init_pair(WhitePair, COLORS >= 16 ? 15 : COLOR_WHITE, COLOR_BLACK);
  init_pair(YellowPair, COLORS >= 16 ? 11 : COLOR_YELLOW, COLOR_BLACK);

  int x = 0;
  int y = 0;
  drawScreen();
  drawCell(x, y, YellowPair, A_BLINK);
  drawDescription(x, y);
  refresh();
  for (;;) {
    const int key = getch();
    if (key == 'q' || key == 'Q' || key == ERR) break;  // ERR: the input has ended
    int newX = x;
    int newY = y;
    if (key == KEY_LEFT && x > 0) --newX;
    if (key == KEY_RIGHT && x < Columns - 1) ++newX;
    if (key == KEY_UP && y > 0) --newY;
    if (key == KEY_DOWN && y < Rows - 1) ++newY;
    if (newX != x || newY != y) {
      drawCell(x, y, WhitePair, A_NORMAL);
      x = newX;
      y = newY;
      drawCell(x, y, YellowPair, A_BLINK);
      drawDescription(x, y);
    }
    refresh();
  }
  endwin();
  return 0;
}
