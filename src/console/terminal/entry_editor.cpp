// The line-entry editor: its key table and what each key does to the entry.
#include "console/terminal/entry_editor.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::size_t MaxEntryLength = 255;
constexpr std::size_t TabStopWidth = 8;

// The order is the key panel's; the help is what the panel says beside the key.
constexpr std::array<EntryKey, 14> EntryKeys = {{
    {true, scan::Left, EntryCommand::MoveLeft, "move"},
    {true, scan::Right, EntryCommand::MoveRight, "move"},
    {true, scan::Home, EntryCommand::ToStart, "start, end"},
    {true, scan::End, EntryCommand::ToEnd, "start, end"},
    {true, scan::CtrlLeft, EntryCommand::WordLeft, "word left"},
    {true, scan::CtrlRight, EntryCommand::WordRight, "word right"},
    {false, keychar::Backspace, EntryCommand::EraseLeft, "erase left"},
    {true, scan::Delete, EntryCommand::EraseHere, "erase here"},
    {true, scan::CtrlEnd, EntryCommand::EraseToEnd, "erase to end"},
    {false, keychar::Escape, EntryCommand::EraseAll, "erase all"},
    {true, scan::Insert, EntryCommand::InsertOnOff, "insert on/off"},
    {false, keychar::Tab, EntryCommand::ToTabStop, "to the tab stop"},
    {false, keychar::Enter, EntryCommand::Done, "done"},
    {false, keychar::CtrlC, EntryCommand::Break, "end, no saving"},
}};

const EntryKey* findEntryKey(const KeyText& key) {
  for (const EntryKey& entryKey : EntryKeys) {
    const bool matches = entryKey.extended ? isExtendedKey(key) && key[1] == entryKey.code
                                           : key.size() == 1 && key[0] == entryKey.code;
    if (matches) return &entryKey;
  }
  return nullptr;
}

bool isWordCharacter(char32_t c) {
  return (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
}

// Controls, DEL and the C1 controls ring the bell; everything else is typed, a character
// above 127 included (a byte that was no UTF-8 arrives as U+FFFD).
bool isTypable(char32_t c) { return c >= 32 && c != 127 && !(c >= 0x80 && c <= 0x9F); }

// The function keys do nothing on the entry line, without the bell.
bool isFunctionKey(char32_t scanCode) {
  return (scanCode >= scan::F1 && scanCode < scan::F1 + 10) || scanCode == scan::F11 ||
         scanCode == scan::F12;
}

// Keys that move the cursor or cut the entry short leave insert mode.
bool leavesInsertMode(EntryCommand command) {
  switch (command) {
    case EntryCommand::MoveLeft:
    case EntryCommand::MoveRight:
    case EntryCommand::ToStart:
    case EntryCommand::ToEnd:
    case EntryCommand::WordLeft:
    case EntryCommand::WordRight:
    case EntryCommand::EraseToEnd:
    case EntryCommand::EraseAll:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::span<const EntryKey> entryKeys() { return EntryKeys; }

KeyText entryKeyText(const EntryKey& key) {
  return key.extended ? extendedKey(key.code) : KeyText(1, key.code);
}

EntryEditor::EntryEditor(TextScreen& screen, Terminal& terminal)
    : screen_(screen),
      terminal_(terminal),
      startRow_(screen.cursorRow()),
      startColumn_(screen.cursorColumnRaw()),
      color_(screen.color()) {}

void EntryEditor::placeOf(std::size_t index, int& row, int& column) const {
  const long linear = static_cast<long>(startColumn_ - 1) + static_cast<long>(index);
  row = startRow_ + static_cast<int>(linear / TextScreen::Columns);
  column = static_cast<int>(linear % TextScreen::Columns) + 1;
}

void EntryEditor::makeRoomFor(std::size_t index) {
  int row = 0;
  int column = 0;
  placeOf(index, row, column);
  while (row > TextScreen::ScrollRows && startRow_ <= TextScreen::ScrollRows) {
    screen_.moveCursor(TextScreen::ScrollRows, 1);
    screen_.lineEnd();
    --startRow_;
    --row;
  }
}

void EntryEditor::redraw() {
  const std::size_t end = std::max(entry_.size(), shownLength_);
  makeRoomFor(std::max(end, position_));
  screen_.setColor(color_);
  for (std::size_t i = 0; i < end; ++i) {
    int row = 0;
    int column = 0;
    placeOf(i, row, column);
    if (row < 1 || row > TextScreen::Rows) continue;
    screen_.moveCursor(row, column);
    screen_.put(i < entry_.size() ? entry_[i] : U' ');
  }
  shownLength_ = entry_.size();
  int row = 0;
  int column = 0;
  placeOf(position_, row, column);
  screen_.moveCursor(std::clamp(row, 1, TextScreen::Rows), column);
}

// The cursor behind the last character; an entry that ends in column 80 leaves it in the
// pending position, so that one line end reaches the next row.
void EntryEditor::moveBehindEntry() {
  position_ = entry_.size();
  redraw();
  int row = 0;
  int column = 0;
  placeOf(entry_.size(), row, column);
  if (!entry_.empty() && column == 1) {
    screen_.moveCursor(row - 1, TextScreen::Columns + 1);
  }
}

// Overwrites at the cursor, or inserts in insert mode and at the end; a full entry takes
// no more characters and rings the bell.
bool EntryEditor::typeCharacter(char32_t c) {
  if (insertMode_ || position_ == entry_.size()) {
    if (entry_.size() >= MaxEntryLength) {
      refuse();
      return false;
    }
    entry_.insert(position_, 1, c);
  } else {
    entry_[position_] = c;
  }
  ++position_;
  return true;
}

void EntryEditor::wordLeft() {
  while (position_ > 0 && !isWordCharacter(entry_[position_ - 1])) --position_;
  while (position_ > 0 && isWordCharacter(entry_[position_ - 1])) --position_;
}

void EntryEditor::wordRight() {
  while (position_ < entry_.size() && isWordCharacter(entry_[position_])) ++position_;
  while (position_ < entry_.size() && !isWordCharacter(entry_[position_])) ++position_;
}

// Blanks up to the next multiple of eight, as far as the entry has room.
void EntryEditor::toTabStop() {
  do {
    if (!typeCharacter(U' ')) break;
  } while (position_ % TabStopWidth != 0);
}

void EntryEditor::carryOut(EntryCommand command) {
  switch (command) {
    case EntryCommand::MoveLeft:
      if (position_ > 0) --position_;
      break;
    case EntryCommand::MoveRight:
      // At the end Right types a blank.
      if (position_ == entry_.size()) {
        typeCharacter(U' ');
      } else {
        ++position_;
      }
      break;
    case EntryCommand::ToStart: position_ = 0; break;
    case EntryCommand::ToEnd: position_ = entry_.size(); break;
    case EntryCommand::WordLeft: wordLeft(); break;
    case EntryCommand::WordRight: wordRight(); break;
    case EntryCommand::EraseLeft:
      if (position_ > 0) entry_.erase(--position_, 1);
      break;
    case EntryCommand::EraseHere:
      if (position_ < entry_.size()) entry_.erase(position_, 1);
      break;
    case EntryCommand::EraseToEnd: entry_.erase(position_); break;
    case EntryCommand::EraseAll:
      entry_.clear();
      position_ = 0;
      break;
    case EntryCommand::InsertOnOff: insertMode_ = !insertMode_; break;
    case EntryCommand::ToTabStop: toTabStop(); break;
    case EntryCommand::Done:
    case EntryCommand::Break:
      break;
  }
  if (leavesInsertMode(command)) insertMode_ = false;
}

void EntryEditor::refuse() {
  terminal_.present(screen_);
  terminal_.bell();
}

EntryResult EntryEditor::run() {
  screen_.setCursorVisible(true);
  for (;;) {
    redraw();
    terminal_.present(screen_);
    const KeyText key = terminal_.readKey(-1);
    if (key.empty()) continue;

    if (const EntryKey* entryKey = findEntryKey(key)) {
      if (entryKey->command == EntryCommand::Done) break;
      if (entryKey->command == EntryCommand::Break) {
        // The break message goes below the whole entry, not over a wrapped part of it.
        moveBehindEntry();
        screen_.setCursorVisible(false);
        return {entry_, true};
      }
      carryOut(entryKey->command);
    } else if (key.size() == 1) {
      if (isTypable(key[0])) {
        typeCharacter(key[0]);
      } else {
        refuse();
      }
    } else if (isExtendedKey(key) && !isFunctionKey(key[1])) {
      refuse();
    }
  }

  // Enter: the cursor goes behind the whole entry, then to the next row.
  moveBehindEntry();
  screen_.setCursorVisible(false);
  screen_.lineEnd();
  return {entry_, false};
}
