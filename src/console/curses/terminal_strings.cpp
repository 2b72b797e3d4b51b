// The terminfo variables are macros of <term.h> with short common names (lines, bell,
// columns and hundreds more), so this file alone includes it.
#include "console/curses/terminal_strings.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <variant>

namespace {

// The index of the capability name among the standard names of one kind, or -1.
int standardIndex(const char* const* names, int count, std::string_view name) {
  for (int i = 0; i < count && names[i] != nullptr; ++i) {
    if (name == names[i]) return i;
  }
  return -1;
}

// A string capability that is no standard one (Ss, Se): the entry keeps its extensions
// behind the standard strings, their names behind those of the extended flags and numbers.
const char* extendedString(std::string_view name) {
  const TERMTYPE& type = cur_term->type;
  const unsigned firstString = static_cast<unsigned>(type.num_Strings - type.ext_Strings);
  const unsigned firstName = static_cast<unsigned>(type.ext_Booleans + type.ext_Numbers);
  for (unsigned i = 0; i < type.ext_Strings; ++i) {
    if (name == type.ext_Names[firstName + i]) return type.Strings[firstString + i];
  }
  return nullptr;
}

// Whether the entry has the extended capability of that name, in any of the three kinds (a
// flag, a number or a string), and the number where it is one; -1 for the others.
bool extendedCapability(const char* name, int& number) {
  const TERMTYPE& type = cur_term->type;
  number = -1;
  for (unsigned i = 0; i < type.ext_Booleans; ++i) {
    if (std::strcmp(type.ext_Names[i], name) == 0) {
      return type.Booleans[type.num_Booleans - type.ext_Booleans + i] > 0;
    }
  }
  for (unsigned i = 0; i < type.ext_Numbers; ++i) {
    if (std::strcmp(type.ext_Names[type.ext_Booleans + i], name) == 0) {
      number = type.Numbers[type.num_Numbers - type.ext_Numbers + i];
      return number >= 0;
    }
  }
  const char* string = extendedString(name);
  return string != nullptr && string != reinterpret_cast<const char*>(-1);
}

// The bits of each colour component on a direct-colour terminal: its RGB capability, a
// flag (8 bits each), a number of bits, or a string of three ("8/8/8"); 0 without one.
int directColorBits() {
  int number = -1;
  if (!extendedCapability("RGB", number)) return 0;
  if (number > 0) return number;
  const char* string = extendedString("RGB");
  if (string != nullptr && string != reinterpret_cast<const char*>(-1) && *string >= '1' &&
      *string <= '9') {
    return *string - '0';
  }
  return 8;
}

// A capability the entry cancels reads as (char*)-1.
const char* present(const char* value) {
  if (value == reinterpret_cast<const char*>(-1)) return nullptr;
  return value;
}

// The string capability of that name, standard or an extension; null where the entry has
// none.
const char* stringNamed(std::string_view name) {
  const int index = standardIndex(strnames, STRCOUNT, name);
  return present(index >= 0 ? CUR Strings[index] : extendedString(name));
}

bool flagNamed(std::string_view name) {
  const int index = standardIndex(boolnames, BOOLCOUNT, name);
  return index >= 0 && CUR Booleans[index] > 0;
}

// A number of the entry; 0 where it has none.
int numberNamed(std::string_view name) {
  const int index = standardIndex(numnames, NUMCOUNT, name);
  return index >= 0 && CUR Numbers[index] > 0 ? CUR Numbers[index] : 0;
}

// tputs hands each character to a bare function, with nothing of the caller's: the string
// of the one call running is reachable through this, set only for that call.
thread_local std::string* collecting = nullptr;
int collect(int c) {
  if (collecting != nullptr) *collecting += static_cast<char>(c);
  return c;
}

// What tputs sends of a string: its padding turned into pad characters where the terminal
// needs them, or dropped.
std::string sendable(const char* value) {
  if (value == nullptr) return {};
  std::string collected;
  struct Collecting {
    explicit Collecting(std::string& into) { collecting = &into; }
    ~Collecting() { collecting = nullptr; }
    Collecting(const Collecting&) = delete;
    Collecting& operator=(const Collecting&) = delete;
  } scope(collected);
  if (xon_xoff) {
    tputs(withoutOptionalDelays(value).c_str(), 1, collect);
  } else {
    tputs(value, 1, collect);
  }
  return collected;
}

std::string withParameters(const char* format, int first, int second) {
  if (format == nullptr) return {};
  const char* filled = tiparm(format, first, second);
  return filled == nullptr ? std::string() : sendable(filled);
}

// A control with parameters, as the writer is given it.
std::function<std::string(int)> oneParameter(const char* value) {
  if (value == nullptr) return {};
  return [value](int n) { return withParameters(value, n, 0); };
}
std::function<std::string(int, int)> twoParameters(const char* value) {
  if (value == nullptr) return {};
  return [value](int first, int second) { return withParameters(value, first, second); };
}

// Fills the slot of one control from the capability of its name, by the slot's kind.
struct ControlLoader {
  TerminalControls& controls;
  std::string_view name;

  void operator()(bool TerminalControls::*slot) const { controls.*slot = flagNamed(name); }
  void operator()(int TerminalControls::*slot) const { controls.*slot = numberNamed(name); }
  void operator()(std::string TerminalControls::*slot) const {
    controls.*slot = sendable(stringNamed(name));
  }
  void operator()(std::function<std::string(int)> TerminalControls::*slot) const {
    controls.*slot = oneParameter(stringNamed(name));
  }
  void operator()(std::function<std::string(int, int)> TerminalControls::*slot) const {
    controls.*slot = twoParameters(stringNamed(name));
  }
};

}  // namespace

std::string withoutOptionalDelays(std::string_view text) {
  std::string kept;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = text.find("$<", at);
    const std::size_t end = start == std::string_view::npos ? start : text.find('>', start);
    if (end == std::string_view::npos) break;
    const std::string_view delay = text.substr(start + 2, end - start - 2);
    const bool wellFormed = !delay.empty() && delay.find_first_not_of("0123456789.*/") == std::string_view::npos;
    kept += text.substr(at, start - at);
    if (!wellFormed || delay.find('/') != std::string_view::npos) kept += text.substr(start, end - start + 1);
    at = end + 1;
  }
  kept += text.substr(std::min(at, text.size()));
  return kept;
}

bool loadTerminalDescription(std::string& problem) {
  // A description loaded before is let go, or each new load would leave it behind.
  if (cur_term != nullptr) del_curterm(cur_term);
  int result = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &result) == OK) return true;
  problem = result == 0 ? "no description of it is found" : "its description cannot be read";
  return false;
}

int describedLines() { return cur_term != nullptr && lines > 0 ? lines : 0; }
int describedColumns() { return cur_term != nullptr && columns > 0 ? columns : 0; }

TerminalControls terminalControls() {
  TerminalControls controls;
  if (cur_term == nullptr) return controls;
  for (const TerminalControl& control : TerminalControlTable) {
    std::visit(ControlLoader{controls, control.name}, control.slot);
  }
  // What the description says in other forms than the writer takes it.
  controls.directColorBits = directColorBits();
  // ncv's bits are those of the attributes: bold 32, blink 8.
  const int withoutColor = numberNamed("ncv");
  controls.boldWithoutColor = (withoutColor & 32) != 0;
  controls.blinkWithoutColor = (withoutColor & 8) != 0;
  return controls;
}
