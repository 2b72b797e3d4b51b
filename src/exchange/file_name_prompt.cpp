// The file-name prompt: the name is checked as typed, length first, then its characters.
#include "exchange/file_name_prompt.h"

#include <string>
#include <string_view>

#include "console/terminal/console.h"
#include "console/terminal/moxsubs.h"

namespace {

constexpr std::size_t MaxNameLength = 8;

constexpr bool isCapital(char32_t c) { return c >= U'A' && c <= U'Z'; }
constexpr bool isDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

// A capital letter first, then capitals and digits only; blanks, punctuation and every
// character above 127 are refused.
bool hasNameCharacters(std::u32string_view name) {
  if (!isCapital(name.front())) return false;
  for (const char32_t c : name) {
    if (!isCapital(c) && !isDigit(c)) return false;
  }
  return true;
}

// Without the wait the menu would clear the message at once and leave only the beep.
void waitAfterMessage(Console& console) {
  console.printText("PRESS ANY KEY TO CONTINUE:", Then::Stay);
  console.waitKey();
}

}  // namespace

std::optional<std::string> askFileName(Console& console, std::string_view headerLine,
                                       std::string_view extension) {
  console.showKeys(KeyPanel{"FILE NAME",
                            {{"", "Up to " + std::to_string(MaxNameLength) + " letters and digits,"},
                             {"", "a letter first."},
                             {"Enter", "use the name"},
                             {"Enter alone", "cancel"}}});
  console.printText(headerLine, Then::NewLine);
  const std::u32string answer = askUpperLine(console, "(NO PUNCTUATION,8-LETTERS MAX):");
  if (answer.empty()) return std::nullopt;

  // Counted in characters as typed: blanks around the name count too.
  if (answer.size() > MaxNameLength) {
    console.beep();
    console.printText("TOO LONG.", Then::NewLine);
    waitAfterMessage(console);
    return std::nullopt;
  }
  if (!hasNameCharacters(answer)) {
    console.beep();
    console.printText("CHARACTERS IN FILE NAME MUST BE", Then::NewLine);
    console.printText("LETTERS AND NUMBERS ONLY, AND MUST", Then::NewLine);
    console.printText("START WITH A LETTER.", Then::NewLine);
    waitAfterMessage(console);
    return std::nullopt;
  }

  // Only A to Z and 0 to 9 are left, so each character is one byte.
  std::string fileName;
  for (const char32_t c : answer) fileName += static_cast<char>(c);
  fileName += extension;
  return fileName;
}
