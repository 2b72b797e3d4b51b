// The terminfo variables are macros of <term.h> with short common names (lines, bell,
// columns and hundreds more), so this file alone includes it.
#include "console/terminal_strings.h"

#include <curses.h>
#include <term.h>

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
  }
  // A capability the entry cancels reads as (char*)-1.
  if (value == reinterpret_cast<const char*>(-1)) return nullptr;
  return value;
}
