// The key panel: the keys of what the user is doing now, as short lines of help that a
// terminal wide enough shows beside the 80 x 25 screen. Screens build their panel from the
// tables their key handling reads; the console adds the entry editor's keys while an entry
// is open. Nothing here draws: it is data, its layout in rows, and the names of the keys.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal/terminal.h"

// One line of help: key names as a PC keyboard labels them, separated by blanks, and what
// they do. A line without keys is a remark; a line without an action names keys alone.
struct KeyPanelLine {
  std::string keys;
  std::string action;
  bool operator==(const KeyPanelLine&) const = default;
};

struct KeyPanel {
  std::string heading;
  std::vector<KeyPanelLine> lines;
  bool operator==(const KeyPanel&) const = default;
};

// One row of the panel as it is drawn: a heading or a line of help.
struct KeyPanelRow {
  std::string text;
  bool heading = false;
  bool operator==(const KeyPanelRow&) const = default;
};

// The panel is at most this wide and starts after this many blank columns right of the
// screen; a window narrower than the screen, the gap and the panel shows none.
constexpr int KeyPanelWidth = 28;
constexpr int KeyPanelGap = 2;
// The rows of the sections one under the other, a blank row between two sections. The
// actions of a section line up two blanks after its longest keys where they all fit so;
// an action that does not fit beside its keys goes on the next row.
std::vector<KeyPanelRow> keyPanelRows(const std::vector<KeyPanel>& sections);

// The name of a key as the PC keyboard labels it: "Up", "PgDn", "Alt+F1", "SPACE", "Q" for
// both q and Q. Empty for a key that has no label.
std::string keyName(const KeyText& key);
// Every key the keyboard can send, in the order a panel names them: the cursor block, then
// the characters, then the function keys and the keys with Ctrl or Alt.
std::vector<KeyText> everyKey();
// The names of the keys of everyKey() for which chosen holds, each name once, in that order,
// separated by blanks.
std::string keyNames(const std::function<bool(const KeyText&)>& chosen);

// The keys of the console's entry line, shown under the screen's keys while it is open;
// read from the entry editor's key table (console/entry_editor.h).
const KeyPanel& entryKeyPanel();
// A screen that waits for any key: the heading and what the key does.
KeyPanel anyKeyPanel(std::string_view heading, std::string_view action);
