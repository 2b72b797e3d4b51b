/*
 * Printing, colour and cursor calls change only the text screen held in memory; the terminal shows
 * the result when a key is read, the bell rings, a pause begins or the program is broken off.
 * Typed entries run through an entry editor that gets both the screen and the terminal, and
 * numeric ones then go through parseNumber until one is accepted. The key panel is sent
 * separately, put together from the current screen's keys and whether an entry is open.
 */
#include "console/terminal/console.h"

#include <cmath>
#include <utility>

#include "console/terminal/entry_editor.h"
#include "console/text/error_code.h"
#include "console/text/number_syntax.h"
#include "console/text/number_text.h"
#include "console/text/utf8.h"

Console::Console(Terminal& terminal) : terminal_(terminal) {}

void Console::clearScreen() { screen_.clear(); }

void Console::resetTextMode() {}

void Console::locate(std::optional<int> row, std::optional<int> column) {
  const int newRow = row.value_or(screen_.cursorRow());
  // While the cursor is pending behind column 80, an omitted column counts as 1, not 80.
  const int newColumn = column.value_or(cursorColumn());
  if (newRow < 1 || newRow > TextScreen::Rows || newColumn < 1 || newColumn > TextScreen::Columns) {
    throw ErrorCode(error::IllegalFunctionCall);
  }
  screen_.moveCursor(newRow, newColumn);
}

void Console::setColor(int foreground) {
  // The check must come before the narrowing: 256 would otherwise become colour 0.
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
  // At column 78 the room is 80 - 78 + 1 = 3, so a four-character item moves to the next row. At
  // column 1 it stays, since a new row would offer no more room.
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
    // One byte for each character; those beyond ASCII become 0x80, which the parser never takes as
    // part of a number, so they lead to a redo.
    for (const char32_t c : entry) bytes += c < 0x80 ? static_cast<char>(c) : '\x80';
    const ParsedNumber parsed = parseNumber(bytes);

    const char* message = nullptr;
    // Beyond the single range the answer could not be returned as typed.
    if (parsed.status == NumberStatus::Overflow ||
        (parsed.status == NumberStatus::Ok && std::isinf(static_cast<float>(parsed.value)))) {
      message = "Overflow";
    } else if (parsed.status == NumberStatus::TypeMismatch) {
      // Only blanks may follow the number. "12,5" stops at the comma and is asked again without a
      // message; an empty entry has nothing left over and returns 0.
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
  // An unchanged panel is not sent again.
  if (sections == sentKeys_) return;
  sentKeys_ = std::move(sections);
  terminal_.showKeyPanel(sentKeys_);
}

// The line-entry editor; Ctrl+C breaks off the program below the whole entry.
std::u32string Console::editEntry() {
  EntryEditor editor(screen_, terminal_);
  EntryResult result = editor.run();
  if (result.broken) breakProgram();
  return std::move(result.line);
}

void Console::breakProgram() {
  // The throw below skips the reset in editEntryShowingKeys, so the entry is closed here, before
  // the panel is sent.
  entryOpen_ = false;
  showKeys(anyKeyPanel("PROGRAM BREAK", "end the program"));
  // Keys already waiting are discarded, so that only a new one answers the prompt below.
  while (!terminal_.readKey(0).empty()) {
  }
  // cursorColumn() reports 1 for a pending cursor too, hence the second test.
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
  // The wait is in milliseconds; a key that ends it early is dropped.
  terminal_.readKey(seconds * 1000);
}
