// The terminfo variables are macros of <term.h> with short common names (lines, bell,
// columns and hundreds more), so this file alone includes it.
#include "console/curses/terminal_strings.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstring>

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
  tputs(value, 1, collect);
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
  controls.backColorErase = back_color_erase;
  controls.autoMargins = auto_right_margin;
  controls.eatsNewlineGlitch = eat_newline_glitch;
  controls.cursorInvisible = plain(cursor_invisible);
  controls.cursorVisible = plain(cursor_normal);
  return controls;
}
