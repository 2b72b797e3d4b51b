#include "console/console.h"

#include <algorithm>
#include <cmath>

#include "console/error_code.h"
#include "console/number_syntax.h"
#include "console/utf8.h"

namespace {

constexpr std::size_t MaxEntryLength = 255;

bool isWordCharacter(char32_t c) {
  return (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
}

// Controls, DEL and the C1 controls ring the bell; everything else is typed, a character
// above 127 included (a byte that was no UTF-8 arrives as U+FFFD).
bool isTypable(char32_t c) { return c >= 32 && c != 127 && !(c >= 0x80 && c <= 0x9F); }

bool isFunctionKey(char32_t scanCode) {
  return (scanCode >= scan::F1 && scanCode < scan::F1 + 10) || scanCode == scan::F11 ||
         scanCode == scan::F12;
}

}  // namespace

Console::Console(Terminal& terminal) : terminal_(terminal) {}

void Console::clearScreen() { screen_.clear(); }

void Console::resetTextMode() {}

void Console::locate(std::optional<int> row, std::optional<int> column) {
  const int newRow = row.value_or(screen_.cursorRow());
  const int newColumn = column.value_or(cursorColumn());
  if (newRow < 1 || newRow > TextScreen::Rows || newColumn < 1 || newColumn > TextScreen::Columns) {
    throw ErrorCode(error::IllegalFunctionCall);
  }
  screen_.moveCursor(newRow, newColumn);
}

void Console::setColor(int foreground) {
  if (foreground < 0 || foreground > 31) throw ErrorCode(error::IllegalFunctionCall);
  screen_.setColor(static_cast<std::uint8_t>(foreground));
}

void Console::printCharacters(std::u32string_view text) {
  for (const char32_t c : text) screen_.put(c);
}

void Console::printText(std::string_view text, Then then) {
  printCharacters(decodeUtf8(text));
  if (then == Then::NewLine) screen_.lineEnd();
}

namespace {
// A number and its trailing blank never wrap: they start on the next row when the rest of
// this row is too short.
void printNumberText(TextScreen& screen, const std::string& text, Then then) {
  const std::string item = text + " ";
  const int room = TextScreen::Columns - screen.cursorColumnRaw() + 1;
  if (static_cast<int>(item.size()) > room && screen.cursorColumnRaw() != 1) screen.lineEnd();
  for (const char c : item) screen.put(static_cast<unsigned char>(c));
  if (then == Then::NewLine) screen.lineEnd();
}
}  // namespace

void Console::printNumber(int value, Then then) { printNumberText(screen_, numberText(value), then); }
void Console::printNumber(long long value, Then then) {
  printNumberText(screen_, numberText(value), then);
}
void Console::printNumber(float value, Then then) { printNumberText(screen_, numberText(value), then); }

int Console::cursorColumn() const {
  return screen_.cursorPending() ? 1 : screen_.cursorColumnRaw();
}

float Console::inputNumber(std::string_view prompt) {
  for (;;) {
    printText(prompt, Then::Stay);
    printText("? ", Then::Stay);
    const std::u32string entry = editEntryShowingKeys();

    std::string bytes;
    bytes.reserve(entry.size());
    for (const char32_t c : entry) bytes += c < 0x80 ? static_cast<char>(c) : '\x80';
    const ParsedNumber parsed = parseNumber(bytes);

    const char* message = nullptr;
    // Beyond the single range the answer could not be returned as typed.
    if (parsed.status == NumberStatus::Overflow ||
        (parsed.status == NumberStatus::Ok && std::isinf(static_cast<float>(parsed.value)))) {
      message = "Overflow";
    } else if (parsed.status == NumberStatus::TypeMismatch) {
      message = "Type mismatch";
    } else if (bytes.find_first_not_of(' ', parsed.end) == std::string::npos) {
      return static_cast<float>(parsed.value);
    }
    if (message != nullptr) {
      screen_.lineEnd();
      printText(message, Then::Stay);
    }
    screen_.lineEnd();
    printText("Redo from start", Then::NewLine);
  }
}

std::u32string Console::inputLine() { return editEntryShowingKeys(); }

void Console::showKeys(KeyPanel panel) {
  screenKeys_ = std::move(panel);
  sendKeyPanel();
}

std::u32string Console::editEntryShowingKeys() {
  entryOpen_ = true;
  sendKeyPanel();
  std::u32string entry = editEntry();
  entryOpen_ = false;
  sendKeyPanel();
  return entry;
}

void Console::sendKeyPanel() {
  std::vector<KeyPanel> sections;
  if (!screenKeys_.heading.empty()) sections.push_back(screenKeys_);
  if (entryOpen_) sections.push_back(entryKeyPanel());
  if (sections == sentKeys_) return;
  sentKeys_ = std::move(sections);
  terminal_.showKeyPanel(sentKeys_);
}

// The line-entry editor: echoes at the cursor, keeps at most 255 characters, starts in
// overwrite mode, and ends with a line end when Enter is pressed.
std::u32string Console::editEntry() {
  std::u32string entry;
  std::size_t position = 0;
  std::size_t shownLength = 0;
  bool insertMode = false;
  int startRow = screen_.cursorRow();
  const int startColumn = screen_.cursorColumnRaw();
  const std::uint8_t color = screen_.color();

  // Screen place of entry index i, counted from where the entry began.
  auto placeOf = [&](std::size_t index, int& row, int& column) {
    const long linear = static_cast<long>(startColumn - 1) + static_cast<long>(index);
    row = startRow + static_cast<int>(linear / TextScreen::Columns);
    column = static_cast<int>(linear % TextScreen::Columns) + 1;
  };
  // Scrolls rows 1 to 24 until entry index i lies on the screen.
  auto makeRoomFor = [&](std::size_t index) {
    int row = 0;
    int column = 0;
    placeOf(index, row, column);
    while (row > TextScreen::ScrollRows && startRow <= TextScreen::ScrollRows) {
      screen_.moveCursor(TextScreen::ScrollRows, 1);
      screen_.lineEnd();
      --startRow;
      --row;
    }
  };
  auto redraw = [&] {
    const std::size_t end = std::max(entry.size(), shownLength);
    makeRoomFor(std::max(end, position));
    screen_.setColor(color);
    for (std::size_t i = 0; i < end; ++i) {
      int row = 0;
      int column = 0;
      placeOf(i, row, column);
      if (row < 1 || row > TextScreen::Rows) continue;
      screen_.moveCursor(row, column);
      screen_.put(i < entry.size() ? entry[i] : U' ');
    }
    shownLength = entry.size();
    int row = 0;
    int column = 0;
    placeOf(position, row, column);
    screen_.moveCursor(std::clamp(row, 1, TextScreen::Rows), column);
  };
  // The cursor behind the last character; an entry that ends in column 80 leaves it in
  // the pending position, so that one line end reaches the next row.
  auto moveBehindEntry = [&] {
    position = entry.size();
    redraw();
    int row = 0;
    int column = 0;
    placeOf(entry.size(), row, column);
    if (!entry.empty() && column == 1) {
      screen_.moveCursor(row - 1, TextScreen::Columns + 1);
    }
  };
  auto typeCharacter = [&](char32_t c) {
    if (insertMode || position == entry.size()) {
      if (entry.size() >= MaxEntryLength) {
        beep();
        return false;
      }
      entry.insert(position, 1, c);
    } else {
      entry[position] = c;
    }
    ++position;
    return true;
  };

  screen_.setCursorVisible(true);
  for (;;) {
    redraw();
    terminal_.present(screen_);
    const KeyText key = terminal_.readKey(-1);
    if (key.empty()) continue;

    if (key.size() == 1) {
      const char32_t c = key[0];
      if (c == keychar::Enter) break;
      if (c == keychar::CtrlC) {
        // The break message goes below the whole entry, not over a wrapped part of it.
        moveBehindEntry();
        screen_.setCursorVisible(false);
        breakProgram();
      }
      if (c == keychar::Backspace) {
        if (position > 0) entry.erase(--position, 1);
      } else if (c == keychar::Escape) {
        entry.clear();
        position = 0;
        insertMode = false;
      } else if (c == keychar::Tab) {
        do {
          if (!typeCharacter(U' ')) break;
        } while (position % 8 != 0);
      } else if (isTypable(c)) {
        typeCharacter(c);
      } else {
        beep();
      }
      continue;
    }
    if (!isExtendedKey(key)) continue;

    const char32_t code = key[1];
    switch (code) {
      case scan::Left:
        if (position > 0) --position;
        insertMode = false;
        break;
      case scan::Right:
        if (position == entry.size()) {
          typeCharacter(U' ');
        } else {
          ++position;
        }
        insertMode = false;
        break;
      case scan::CtrlLeft:
        while (position > 0 && !isWordCharacter(entry[position - 1])) --position;
        while (position > 0 && isWordCharacter(entry[position - 1])) --position;
        insertMode = false;
        break;
      case scan::CtrlRight:
        while (position < entry.size() && isWordCharacter(entry[position])) ++position;
        while (position < entry.size() && !isWordCharacter(entry[position])) ++position;
        insertMode = false;
        break;
      case scan::Home:
        position = 0;
        insertMode = false;
        break;
      case scan::End:
        position = entry.size();
        insertMode = false;
        break;
      case scan::CtrlEnd:
        entry.erase(position);
        insertMode = false;
        break;
      case scan::Delete:
        if (position < entry.size()) entry.erase(position, 1);
        break;
      case scan::Insert:
        insertMode = !insertMode;
        break;
      default:
        if (!isFunctionKey(code)) beep();
        break;
    }
  }

  // Enter: the cursor goes behind the whole entry, then to the next row.
  moveBehindEntry();
  screen_.setCursorVisible(false);
  screen_.lineEnd();
  return entry;
}

void Console::breakProgram() {
  entryOpen_ = false;
  showKeys(anyKeyPanel("PROGRAM BREAK", "end the program"));
  while (!terminal_.readKey(0).empty()) {
  }
  if (cursorColumn() != 1 || screen_.cursorPending()) screen_.lineEnd();
  printText("*Break*", Then::NewLine);
  printText("Hit any key to return to system", Then::NewLine);
  terminal_.present(screen_);
  while (terminal_.readKey(-1).empty()) {
  }
  throw ProgramBreak{};
}

KeyText Console::pollKey() {
  terminal_.present(screen_);
  return terminal_.readKey(0);
}

KeyText Console::waitKey() {
  terminal_.present(screen_);
  // Ctrl+C breaks off only a typed entry: here it is the key with character 3, which
  // each screen ignores or takes as "any key" like every other key it has no use for.
  for (;;) {
    KeyText key = terminal_.readKey(-1);
    if (!key.empty()) return key;
  }
}

void Console::beep() {
  terminal_.present(screen_);
  terminal_.bell();
}

void Console::pause(int seconds) {
  terminal_.present(screen_);
  if (seconds <= 0) {
    while (terminal_.readKey(-1).empty()) {
    }
    return;
  }
  terminal_.readKey(seconds * 1000);
}
