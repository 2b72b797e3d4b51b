// The line-entry editor of the console: one typed entry at the cursor, edited with the PC
// entry keys until Enter or Ctrl+C. Its key table is also what the key panel shows for the
// entry line, so the panel names exactly the keys the editor acts on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "console/terminal/terminal.h"
#include "console/terminal/text_screen.h"

// What a key of the entry line does.
enum class EntryCommand {
  MoveLeft,
  MoveRight,
  ToStart,
  ToEnd,
  WordLeft,
  WordRight,
  EraseLeft,
  EraseHere,
  EraseToEnd,
  EraseAll,
  InsertOnOff,
  ToTabStop,
  Done,
  Break,
};

// One key of the entry line: a character, or an extended key by its scan code, with what it
// does and the help the key panel gives for it. Keys with the same help one after the other
// share a line of the panel.
struct EntryKey {
  bool extended;
  char32_t code;
  EntryCommand command;
  std::string_view help;
};

// Every key the entry editor acts on besides the characters it types, in the panel's order.
std::span<const EntryKey> entryKeys();
KeyText entryKeyText(const EntryKey& key);

// How an entry ended: with Enter, or broken off with Ctrl+C.
struct EntryResult {
  std::u32string line;
  bool broken = false;
};

// Echoes at the cursor, keeps at most 255 characters and starts in overwrite mode. An entry
// longer than the rest of the screen scrolls rows 1 to 24 to stay in view.
class EntryEditor {
 public:
  EntryEditor(TextScreen& screen, Terminal& terminal);

  // Edits until Enter, after which the cursor is on the row below the entry, or until
  // Ctrl+C, after which it is behind the entry for the break message.
  EntryResult run();

 private:
  // Screen place of entry index i, counted from where the entry began.
  void placeOf(std::size_t index, int& row, int& column) const;
  // Scrolls rows 1 to 24 until entry index i lies on the screen.
  void makeRoomFor(std::size_t index);
  void redraw();
  void moveBehindEntry();
  bool typeCharacter(char32_t c);
  void carryOut(EntryCommand command);
  void wordLeft();
  void wordRight();
  void toTabStop();
  void refuse();

  TextScreen& screen_;
  Terminal& terminal_;
  std::u32string entry_;
  std::size_t position_ = 0;
  std::size_t shownLength_ = 0;
  bool insertMode_ = false;
  int startRow_;
  const int startColumn_;
  const std::uint8_t color_;
};
