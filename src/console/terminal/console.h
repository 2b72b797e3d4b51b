// The console of the program: the PC-style operations every screen uses (print, position,
// colour, prompted entries, keys, bell, pause) over one TextScreen and one Terminal.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/terminal/key_panel.h"
#include "console/terminal/terminal.h"
#include "console/terminal/text_screen.h"

// What printText and printNumber do after the item.
enum class Then { NewLine, Stay };

// Thrown when the user breaks off a typed entry with Ctrl+C, after the console has shown
// "*Break*" and waited for a key. Only the program's entry catches it: nothing is saved.
struct ProgramBreak {};

class Console {
 public:
  explicit Console(Terminal& terminal);

  void clearScreen();
  // The screen always is the 80 x 25 colour text screen here, so this changes nothing.
  void resetTextMode();
  // Row 1 to 25 and column 1 to 80; an omitted value keeps the current one. Error 5 when
  // out of range.
  void locate(std::optional<int> row, std::optional<int> column = std::nullopt);
  // Foreground 0 to 31 (16 and above blink). Error 5 when out of range.
  void setColor(int foreground);
  int color() const { return screen_.color(); }

  void printText(std::string_view text, Then then);
  // The characters as they are, from the cursor on, with no line end after them.
  void printCharacters(std::u32string_view text);
  // Display form (sign position, digits) and a trailing blank; moves to the next row first
  // when that would not fit in the rest of the row.
  void printNumber(int value, Then then);
  void printNumber(long long value, Then then);
  void printNumber(float value, Then then);
  // 1 to 80; 1 while the cursor is in the pending position behind column 80.
  int cursorColumn() const;
  int cursorRow() const { return screen_.cursorRow(); }

  // Prints the prompt and "? ", reads an entry and repeats with "Redo from start" until it
  // is one number. Returns it rounded to the nearest single; an empty entry is 0.
  float inputNumber(std::string_view prompt);
  // One line of keyboard text exactly as typed (no prompt, no "? ").
  std::u32string inputLine();

  KeyText pollKey();
  // Waits for a key and returns it; Ctrl+C is the key with character 3 here.
  KeyText waitKey();
  void beep();
  // Waits the given whole seconds, or until a key is pressed; 0 waits for a key only.
  void pause(int seconds);

  // The keys of what the screen does now, for the key panel beside it; under them the
  // entry line's keys while an entry is open.
  void showKeys(KeyPanel panel);

  TextScreen& screen() { return screen_; }
  const TextScreen& screen() const { return screen_; }

 private:
  // One typed entry through the entry editor; Ctrl+C there breaks off the program.
  std::u32string editEntry();
  // editEntry with the entry line's keys in the key panel while it runs.
  std::u32string editEntryShowingKeys();
  void sendKeyPanel();
  [[noreturn]] void breakProgram();

  Terminal& terminal_;
  TextScreen screen_;
  KeyPanel screenKeys_;
  bool entryOpen_ = false;
  std::vector<KeyPanel> sentKeys_;
};
