// The key panel's layout, the names of the PC keys and the entry line's keys.
#include "console/terminal/key_panel.h"

#include <algorithm>
#include <array>

#include "console/terminal/entry_editor.h"
#include "console/text/ascii_case.h"

namespace {

struct NamedScanCode {
  char32_t scanCode;
  std::string_view name;
};

// The cursor block as a PC keyboard labels it, in the order a panel names its keys.
constexpr std::array<NamedScanCode, 10> CursorBlock = {{
    {scan::Up, "Up"}, {scan::Down, "Down"}, {scan::Left, "Left"}, {scan::Right, "Right"},
    {scan::Home, "Home"}, {scan::End, "End"}, {scan::PageUp, "PgUp"},
    {scan::PageDown, "PgDn"}, {scan::Insert, "Ins"}, {scan::Delete, "Del"},
}};

// The keys with Ctrl that have a code of their own, and Shift+Tab.
constexpr std::array<NamedScanCode, 7> ModifiedKeys = {{
    {scan::CtrlLeft, "Ctrl+Left"}, {scan::CtrlRight, "Ctrl+Right"},
    {scan::CtrlHome, "Ctrl+Home"}, {scan::CtrlEnd, "Ctrl+End"},
    {scan::CtrlPageUp, "Ctrl+PgUp"}, {scan::CtrlPageDown, "Ctrl+PgDn"},
    {scan::ShiftTab, "Shift+Tab"},
}};

// Alt with a letter gives that letter key's scan code, A to Z.
constexpr std::array<char32_t, 26> AltLetterScanCodes = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,
};
// Alt with the digit keys 1 to 9 and 0, then with - and =.
constexpr std::string_view AltDigitKeys = "1234567890-=";

// F1 to F12 alone and with Shift, Ctrl and Alt: the scan codes of F1 to F10 first, and of
// F11 and F12.
struct FunctionKeyForm {
  std::string_view prefix;
  char32_t f1;
  char32_t f11;
};
constexpr std::array<FunctionKeyForm, 4> FunctionKeyForms = {{
    {"", scan::F1, scan::F11},
    {"Shift+", scan::ShiftF1, scan::ShiftF11},
    {"Ctrl+", scan::CtrlF1, scan::ShiftF11 + 2},
    {"Alt+", scan::AltF1, scan::ShiftF11 + 4},
}};

std::string characterName(char32_t c) {
  switch (c) {
    case keychar::Backspace: return "Backspace";
    case keychar::Tab: return "Tab";
    case keychar::Enter: return "Enter";
    case keychar::Escape: return "Esc";
    case U' ': return "SPACE";
    default: break;
  }
  if (c >= 1 && c < 32) return "Ctrl+" + std::string(1, static_cast<char>(c + 64));
  if (c > 32 && c < 127) return std::string(1, static_cast<char>(asciiUpper(c)));
  return {};
}

std::string scanCodeName(char32_t code) {
  for (const NamedScanCode& key : CursorBlock) {
    if (key.scanCode == code) return std::string(key.name);
  }
  for (const NamedScanCode& key : ModifiedKeys) {
    if (key.scanCode == code) return std::string(key.name);
  }
  for (const FunctionKeyForm& form : FunctionKeyForms) {
    if (code >= form.f1 && code < form.f1 + 10) {
      return std::string(form.prefix) + "F" + std::to_string(code - form.f1 + 1);
    }
    if (code == form.f11 || code == form.f11 + 1) {
      return std::string(form.prefix) + "F" + std::to_string(code - form.f11 + 11);
    }
  }
  for (std::size_t i = 0; i < AltLetterScanCodes.size(); ++i) {
    if (AltLetterScanCodes[i] == code) return "Alt+" + std::string(1, static_cast<char>('A' + i));
  }
  if (code >= scan::Alt1 && code < scan::Alt1 + AltDigitKeys.size()) {
    return "Alt+" + std::string(1, AltDigitKeys[code - scan::Alt1]);
  }
  return {};
}

// Gives each key of the keyboard in turn, one at a time: a panel is built while the
// program runs, and a list of them all kept for that would cost memory for the whole run.
void forEveryKey(const std::function<void(const KeyText&)>& take) {
  for (const NamedScanCode& key : CursorBlock) take(extendedKey(key.scanCode));
  // Line feed arrives as Enter, so character 10 never comes as a key.
  for (char32_t c = 1; c < 127; ++c) {
    if (c != 10) take(KeyText(1, c));
  }
  for (const FunctionKeyForm& form : FunctionKeyForms) {
    for (char32_t code = form.f1; code < form.f1 + 10; ++code) take(extendedKey(code));
    take(extendedKey(form.f11));
    take(extendedKey(form.f11 + 1));
  }
  for (const NamedScanCode& key : ModifiedKeys) take(extendedKey(key.scanCode));
  for (std::size_t i = 0; i < AltDigitKeys.size(); ++i) {
    take(extendedKey(scan::Alt1 + static_cast<char32_t>(i)));
  }
  for (const char32_t code : AltLetterScanCodes) take(extendedKey(code));
}

// The entry line's panel, read from the entry editor's key table: keys with the same help one
// after the other share a line.
KeyPanel makeEntryKeyPanel() {
  KeyPanel panel{"TYPING AN ENTRY", {}};
  for (const EntryKey& key : entryKeys()) {
    const std::string name = keyName(entryKeyText(key));
    if (!panel.lines.empty() && panel.lines.back().action == key.help) {
      panel.lines.back().keys += " " + name;
    } else {
      panel.lines.push_back({name, std::string(key.help)});
    }
  }
  return panel;
}

}  // namespace

// The column where a section's actions start: two blanks after its longest keys, when every
// line then fits; otherwise each action follows its own keys.
std::size_t actionColumn(const KeyPanel& section) {
  std::size_t column = 0;
  for (const KeyPanelLine& line : section.lines) {
    if (!line.keys.empty() && !line.action.empty()) column = std::max(column, line.keys.size() + 2);
  }
  for (const KeyPanelLine& line : section.lines) {
    if (!line.keys.empty() && column + line.action.size() > static_cast<std::size_t>(KeyPanelWidth)) {
      return 0;
    }
  }
  return column;
}

std::vector<KeyPanelRow> keyPanelRows(const std::vector<KeyPanel>& sections) {
  std::vector<KeyPanelRow> rows;
  for (const KeyPanel& section : sections) {
    if (!rows.empty()) rows.push_back({});
    rows.push_back({section.heading, true});
    const std::size_t column = actionColumn(section);
    for (const KeyPanelLine& line : section.lines) {
      if (line.keys.empty() || line.action.empty()) {
        rows.push_back({line.keys + line.action, false});
        continue;
      }
      std::string text = line.keys;
      text.resize(std::max(column, text.size() + 2), ' ');
      if (text.size() + line.action.size() <= static_cast<std::size_t>(KeyPanelWidth)) {
        rows.push_back({text + line.action, false});
      } else {
        // Too long beside its keys: the action goes under them, indented.
        rows.push_back({line.keys, false});
        rows.push_back({"  " + line.action, false});
      }
    }
  }
  return rows;
}

std::string keyName(const KeyText& key) {
  if (isExtendedKey(key)) return scanCodeName(key[1]);
  if (key.size() == 1) return characterName(key[0]);
  return {};
}

std::vector<KeyText> everyKey() {
  std::vector<KeyText> keys;
  forEveryKey([&](const KeyText& key) { keys.push_back(key); });
  return keys;
}

std::string keyNames(const std::function<bool(const KeyText&)>& chosen) {
  std::string text;
  forEveryKey([&](const KeyText& key) {
    if (!chosen(key)) return;
    const std::string name = keyName(key);
    if (name.empty()) return;
    // Each name once: q and Q are one key.
    const std::string padded = " " + text + " ";
    if (padded.find(" " + name + " ") != std::string::npos) return;
    text += (text.empty() ? "" : " ") + name;
  });
  return text;
}

const KeyPanel& entryKeyPanel() {
  static const KeyPanel panel = makeEntryKeyPanel();
  return panel;
}

KeyPanel anyKeyPanel(std::string_view heading, std::string_view action) {
  return KeyPanel{std::string(heading), {{"Any key", std::string(action)}}};
}
