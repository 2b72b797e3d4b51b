// What the console needs from a real or simulated terminal: show the screen, deliver keys
// as PC key texts, ring the bell.
#pragma once

#include <string>
#include <vector>

class TextScreen;
struct KeyPanel;

// A key as the PC keyboard reports it: one character (Enter 13, Esc 27, a typed letter
// above 127 as its code point), or character 0 followed by the PC scan code. Empty: no key.
using KeyText = std::u32string;

namespace scan {
constexpr char32_t ShiftTab = 15;
constexpr char32_t AltQ = 16;  // Alt+letter keys give the letter key's scan code
constexpr char32_t F1 = 59;    // F1 to F10: 59 to 68
constexpr char32_t Home = 71;
constexpr char32_t Up = 72;
constexpr char32_t PageUp = 73;
constexpr char32_t Left = 75;
constexpr char32_t Right = 77;
constexpr char32_t End = 79;
constexpr char32_t Down = 80;
constexpr char32_t PageDown = 81;
constexpr char32_t Insert = 82;
constexpr char32_t Delete = 83;
constexpr char32_t ShiftF1 = 84;  // Shift F1-F10 84-93, Ctrl 94-103, Alt 104-113
constexpr char32_t CtrlF1 = 94;
constexpr char32_t AltF1 = 104;
constexpr char32_t CtrlLeft = 115;
constexpr char32_t CtrlRight = 116;
constexpr char32_t CtrlEnd = 117;
constexpr char32_t CtrlPageDown = 118;
constexpr char32_t CtrlHome = 119;
constexpr char32_t Alt1 = 120;  // Alt+1 to Alt+0, Alt+minus, Alt+equals: 120 to 131
constexpr char32_t CtrlPageUp = 132;
constexpr char32_t F11 = 133;
constexpr char32_t F12 = 134;
constexpr char32_t ShiftF11 = 135;
constexpr char32_t ShiftF12 = 136;
constexpr char32_t CtrlF11 = 137;
constexpr char32_t CtrlF12 = 138;
constexpr char32_t AltF11 = 139;
constexpr char32_t AltF12 = 140;
}  // namespace scan

namespace keychar {
constexpr char32_t CtrlC = 3;
constexpr char32_t Backspace = 8;
constexpr char32_t Tab = 9;
constexpr char32_t Enter = 13;
constexpr char32_t Escape = 27;
constexpr char32_t Delete = 127;  // what many terminals send for Backspace
}  // namespace keychar

inline KeyText extendedKey(char32_t scanCode) { return KeyText{U'\0', scanCode}; }
inline bool isExtendedKey(const KeyText& key) { return key.size() == 2 && key[0] == U'\0'; }

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Brings what the user sees up to date with the screen. The console calls it before
  // every wait for a key or for time, so output always arrives first.
  virtual void present(const TextScreen& screen) = 0;
  // The next key, waiting at most timeoutMs milliseconds (negative: as long as it takes).
  // Empty when the time ran out.
  virtual KeyText readKey(int timeoutMs) = 0;
  virtual void bell() = 0;
  // The keys that apply now, section by section (the screen's, then the open entry's), for
  // a terminal that has room to show them beside the screen; shown with the next present().
  // The console calls it only when they change.
  virtual void showKeyPanel(const std::vector<KeyPanel>& sections) { (void)sections; }
};
