// The terminfo variables are macros of <term.h> with short common names (lines, bell,
// columns and hundreds more), so this file alone includes it.
#include "console/terminal/terminal_strings.h"

#include <curses.h>
#include <term.h>

#include <cstring>

namespace {

// A string capability that is no standard one (Ss, Se): the entry keeps its extensions
// behind the standard strings, their names behind those of the extended flags and numbers.
const char* extendedString(const char* name) {
  // The caller has already checked cur_term. Strings holds the standard entries first and the
  // extended ones last, while ext_Names lists only extended names: flags, then numbers, then
  // strings. With 420 strings of which 6 are extended, 2 extended flags and 1 number, the first
  // extended value is Strings[414] and its name ext_Names[3].
  const TERMTYPE& type = cur_term->type;
  const unsigned firstString = static_cast<unsigned>(type.num_Strings - type.ext_Strings);
  const unsigned firstName = static_cast<unsigned>(type.ext_Booleans + type.ext_Numbers);
  for (unsigned i = 0; i < type.ext_Strings; ++i) {
    if (std::strcmp(type.ext_Names[firstName + i], name) == 0) return type.Strings[firstString + i];
  }
  return nullptr;
}

}  // namespace

const char* terminalString(TerminalCapability capability) {
  if (cur_term == nullptr) return nullptr;
  const char* value = nullptr;
  switch (capability) {
    case TerminalCapability::CursorAddress:
      value = cursor_address;
      break;
    case TerminalCapability::ExitAttributes:
      value = exit_attribute_mode;
      break;
    case TerminalCapability::CursorNormal:
      value = cursor_normal;
      break;
    case TerminalCapability::ExitFullScreen:
      value = exit_ca_mode;
      break;
    case TerminalCapability::CursorStyle:
      value = extendedString("Ss");
      break;
    case TerminalCapability::CursorStyleReset:
      value = extendedString("Se");
      break;
  }
  // A capability the entry cancels reads as (char*)-1.
  if (value == reinterpret_cast<const char*>(-1)) return nullptr;
  return value;
}

std::string terminalString(TerminalCapability capability, int first, int second) {
  const char* format = terminalString(capability);
  if (format == nullptr) return {};
  const char* filled = tiparm(format, first, second);
  return filled == nullptr ? std::string() : std::string(filled);
}
