// The terminfo variables are macros of <term.h> with short common names (lines, bell,
// columns and hundreds more), so this file alone includes it.
#include "console/curses/terminal_strings.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// A string capability that is no standard one (Ss, Se): the entry keeps its extensions
// behind the standard strings, their names behind those of the extended flags and numbers.
const char* extendedString(const char* name) {
  const TERMTYPE& type = cur_term->type;
  const unsigned firstString = static_cast<unsigned>(type.num_Strings - type.ext_Strings);
  const unsigned firstName = static_cast<unsigned>(type.ext_Booleans + type.ext_Numbers);
  for (unsigned i = 0; i < type.ext_Strings; ++i) {
    if (std::strcmp(type.ext_Names[firstName + i], name) == 0) return type.Strings[firstString + i];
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

const char* rawString(TerminalCapability capability) {
  if (cur_term == nullptr) return nullptr;
  switch (capability) {
    case TerminalCapability::CursorAddress: return present(cursor_address);
    case TerminalCapability::ExitAttributes: return present(exit_attribute_mode);
    case TerminalCapability::OriginalColors: return present(orig_pair);
    case TerminalCapability::CursorNormal: return present(cursor_normal);
    case TerminalCapability::EnterFullScreen: return present(enter_ca_mode);
    case TerminalCapability::ExitFullScreen: return present(exit_ca_mode);
    case TerminalCapability::CharacterSets: return present(ena_acs);
    case TerminalCapability::ScrollRegion: return present(change_scroll_region);
    case TerminalCapability::ExitInsertMode: return present(exit_insert_mode);
    case TerminalCapability::KeypadOff: return present(keypad_local);
    case TerminalCapability::ClearToLineEnd: return present(clr_eol);
    case TerminalCapability::Bell: return present(bell);
    case TerminalCapability::CursorStyle: return present(extendedString("Ss"));
    case TerminalCapability::CursorStyleReset: return present(extendedString("Se"));
  }
  return nullptr;
}

// What tputs sends of a string: its padding turned into pad characters where the terminal
// needs them, or dropped.
std::string collected;
int collect(int c) {
  collected += static_cast<char>(c);
  return c;
}

std::string sendable(const char* value) {
  if (value == nullptr) return {};
  collected.clear();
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

// A control with one parameter, as the writer is given it.
std::function<std::string(int)> oneParameter(const char* format) {
  const char* value = present(format);
  if (value == nullptr) return {};
  return [value](int n) { return withParameters(value, n, 0); };
}

std::string plain(const char* value) { return sendable(present(value)); }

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
  int result = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &result) == OK) return true;
  problem = result == 0 ? "no description of it is found" : "its description cannot be read";
  return false;
}

std::string terminalString(TerminalCapability capability) { return sendable(rawString(capability)); }

std::string terminalString(TerminalCapability capability, int first, int second) {
  return withParameters(rawString(capability), first, second);
}

int describedLines() { return cur_term != nullptr && lines > 0 ? lines : 0; }
int describedColumns() { return cur_term != nullptr && columns > 0 ? columns : 0; }

TerminalControls terminalControls() {
  TerminalControls controls;
  if (cur_term == nullptr) return controls;
  if (const char* address = present(cursor_address)) {
    controls.cursorAddress = [address](int row, int column) {
      return withParameters(address, row, column);
    };
  }
  controls.columnAddress = oneParameter(column_address);
  controls.rowAddress = oneParameter(row_address);
  controls.cursorRightBy = oneParameter(parm_right_cursor);
  controls.cursorLeftBy = oneParameter(parm_left_cursor);
  controls.cursorUpBy = oneParameter(parm_up_cursor);
  controls.cursorDownBy = oneParameter(parm_down_cursor);
  controls.cursorHome = plain(cursor_home);
  controls.carriageReturn = plain(carriage_return);
  controls.cursorRight = plain(cursor_right);
  controls.cursorLeft = plain(cursor_left);
  controls.cursorUp = plain(cursor_up);
  controls.cursorDown = plain(cursor_down);
  controls.clearScreen = plain(clear_screen);
  controls.clearToLineEnd = plain(clr_eol);
  controls.exitAttributes = plain(exit_attribute_mode);
  controls.bold = plain(enter_bold_mode);
  controls.blink = plain(enter_blink_mode);
  controls.foreground = oneParameter(set_a_foreground);
  controls.background = oneParameter(set_a_background);
  controls.colors = max_colors > 0 ? max_colors : 0;
  controls.colorPairs = max_pairs > 0 ? max_pairs : 0;
  controls.directColorBits = directColorBits();
  // ncv's bits are those of the attributes: bold 32, blink 8.
  const int withoutColor = no_color_video > 0 ? no_color_video : 0;
  controls.boldWithoutColor = (withoutColor & 32) != 0;
  controls.blinkWithoutColor = (withoutColor & 8) != 0;
  controls.backColorErase = back_color_erase;
  controls.autoMargins = auto_right_margin;
  controls.eatsNewlineGlitch = eat_newline_glitch;
  controls.cursorInvisible = plain(cursor_invisible);
  controls.cursorVisible = plain(cursor_normal);
  return controls;
}
