// The escape-sequence decoder of the real terminal: one set of tables decides which byte
// sequence is which PC key, whatever mode the terminal's cursor keys are in.
#include "console/terminal/key_decoder.h"

#include <array>
#include <optional>

#include "console/text/ascii_case.h"
#include "console/text/digits.h"

namespace {

constexpr char32_t Esc = keychar::Escape;
constexpr char32_t C1Csi = 0x9B;  // the 8-bit forms of ESC [ and ESC O
constexpr char32_t C1Ss3 = 0x8F;
constexpr std::size_t MaxParameterLength = 16;
constexpr int MaxModifier = 16;  // xterm: 1 + Shift 1, Alt 2, Ctrl 4, Meta 8

// The keys a sequence can name, before their modifiers are applied.
enum NamedKey : int {
  Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete, BackTab,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  NamedKeyCount
};

// The PC scan code of a key alone and with Shift, Ctrl or Alt; 0 where the PC keyboard
// has no code (Ctrl+Up, Alt+Left and the like), which drops the key.
struct KeyForms {
  char32_t plain;
  char32_t shift;
  char32_t ctrl;
  char32_t alt;
};

// F1 to F10 (n 0 to 9): their four codes run in four blocks of ten.
constexpr KeyForms functionKeyForms(char32_t n) {
  return {scan::F1 + n, scan::ShiftF1 + n, scan::CtrlF1 + n, scan::AltF1 + n};
}

// Shift with a grey cursor key gives the key's own code on the PC.
constexpr std::array<KeyForms, NamedKeyCount> Forms = {{
    {scan::Up, scan::Up, 0, 0},
    {scan::Down, scan::Down, 0, 0},
    {scan::Left, scan::Left, scan::CtrlLeft, 0},
    {scan::Right, scan::Right, scan::CtrlRight, 0},
    {scan::Home, scan::Home, scan::CtrlHome, 0},
    {scan::End, scan::End, scan::CtrlEnd, 0},
    {scan::PageUp, scan::PageUp, scan::CtrlPageUp, 0},
    {scan::PageDown, scan::PageDown, scan::CtrlPageDown, 0},
    {scan::Insert, scan::Insert, 0, 0},
    {scan::Delete, scan::Delete, 0, 0},
    {scan::ShiftTab, scan::ShiftTab, 0, 0},  // BackTab (Shift+Tab)
    functionKeyForms(0), functionKeyForms(1), functionKeyForms(2), functionKeyForms(3),
    functionKeyForms(4), functionKeyForms(5), functionKeyForms(6), functionKeyForms(7),
    functionKeyForms(8), functionKeyForms(9),
    {scan::F11, scan::ShiftF11, scan::CtrlF11, scan::AltF11},
    {scan::F12, scan::ShiftF12, scan::CtrlF12, scan::AltF12},
}};

struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// A key named by the last character of ESC [ ... or ESC O ..., with any modifier that
// character itself implies (rxvt marks Shift and Ctrl with lower-case letters).
struct LetterKey {
  char final;
  NamedKey key;
  Modifiers implied;
};

constexpr std::array<LetterKey, 15> CsiLetterKeys = {{
    {'A', Up, {}},      {'B', Down, {}},    {'C', Right, {}},   {'D', Left, {}},
    {'H', Home, {}},    {'F', End, {}},     {'P', F1, {}},      {'Q', F2, {}},
    {'R', F3, {}},      {'S', F4, {}},      {'Z', BackTab, {}},
    {'a', Up, {true, false, false}},        {'b', Down, {true, false, false}},
    {'c', Right, {true, false, false}},     {'d', Left, {true, false, false}},
}};

constexpr std::array<LetterKey, 14> Ss3LetterKeys = {{
    {'A', Up, {}},      {'B', Down, {}},    {'C', Right, {}},   {'D', Left, {}},
    {'H', Home, {}},    {'F', End, {}},     {'P', F1, {}},      {'Q', F2, {}},
    {'R', F3, {}},      {'S', F4, {}},
    {'a', Up, {false, true, false}},        {'b', Down, {false, true, false}},
    {'c', Right, {false, true, false}},     {'d', Left, {false, true, false}},
}};

// ESC [ number ~ (VT220, xterm, rxvt, the Linux console). 7 and 8 are rxvt's Home and End.
// rxvt and the Linux console send Shift+F1 to Shift+F10 as F11 to F20: Shift+F1 and
// Shift+F2 look like F11 and F12 there, and 25 to 34 are Shift+F3 to Shift+F10.
struct NumberedKey {
  int number;
  NamedKey key;
  bool shift;
};

constexpr std::array<NumberedKey, 28> NumberedKeys = {{
    {1, Home, false},   {2, Insert, false}, {3, Delete, false},   {4, End, false},
    {5, PageUp, false}, {6, PageDown, false}, {7, Home, false},   {8, End, false},
    {11, F1, false},    {12, F2, false},    {13, F3, false},      {14, F4, false},
    {15, F5, false},    {17, F6, false},    {18, F7, false},      {19, F8, false},
    {20, F9, false},    {21, F10, false},   {23, F11, false},     {24, F12, false},
    {25, F3, true},     {26, F4, true},     {28, F5, true},       {29, F6, true},
    {31, F7, true},     {32, F8, true},     {33, F9, true},       {34, F10, true},
}};

// The keypad in application mode sends ESC O and a letter for its keys; they type the
// characters printed on them.
struct KeypadKey {
  char final;
  char32_t character;
};

constexpr std::array<KeypadKey, 18> KeypadKeys = {{
    {'M', keychar::Enter},  {'j', '*'}, {'k', '+'}, {'l', ','}, {'m', '-'}, {'n', '.'},
    {'o', '/'}, {'X', '='}, {'p', '0'}, {'q', '1'}, {'r', '2'}, {'s', '3'},
    {'t', '4'}, {'u', '5'}, {'v', '6'}, {'w', '7'}, {'x', '8'}, {'y', '9'},
}};

// Alt with a letter gives the letter key's scan code, A to Z.
constexpr std::array<char32_t, 26> AltLetterScanCodes = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,
};
constexpr char32_t altLetter(char letter) { return AltLetterScanCodes[letter - 'A']; }
static_assert(altLetter('Q') == scan::AltQ);

KeyText resolve(NamedKey key, Modifiers modifiers) {
  const KeyForms& forms = Forms[key];
  // The PC keyboard lets Alt win over Ctrl, and Ctrl over Shift.
  const char32_t code = modifiers.alt    ? forms.alt
                        : modifiers.ctrl  ? forms.ctrl
                        : modifiers.shift ? forms.shift
                                          : forms.plain;
  if (code == 0) return {};
  return extendedKey(code);
}

Modifiers combine(Modifiers a, Modifiers b) {
  return {a.shift || b.shift, a.ctrl || b.ctrl, a.alt || b.alt};
}

// xterm's modifier parameter; nothing when it is out of range.
std::optional<Modifiers> modifiersFromParameter(int value) {
  if (value <= 1) return Modifiers{};
  if (value > MaxModifier) return std::nullopt;
  const int bits = value - 1;
  return Modifiers{(bits & 1) != 0, (bits & 4) != 0, (bits & (2 | 8)) != 0};
}

// The numbers of "1;5": digits and semicolons only (an empty field counts as 0); anything
// else, such as the private markers of mouse reports, gives nothing.
std::optional<std::vector<int>> parseParameters(const std::string& text) {
  std::vector<int> values;
  if (text.empty()) return values;
  values.push_back(0);
  for (const char c : text) {
    if (c == ';') {
      values.push_back(0);
    } else if (c >= '0' && c <= '9') {
      int& value = values.back();
      if (value < 100000) value = value * 10 + (c - '0');
    } else {
      return std::nullopt;
    }
  }
  return values;
}

// A letter-final sequence: no parameter, the modifier alone, or "1;modifier".
std::optional<Modifiers> letterModifiers(const std::vector<int>& parameters) {
  if (parameters.empty()) return Modifiers{};
  if (parameters.size() == 1) return modifiersFromParameter(parameters[0]);
  if (parameters.size() == 2 && parameters[0] <= 1) return modifiersFromParameter(parameters[1]);
  return std::nullopt;
}

template <std::size_t N>
KeyText letterKey(const std::array<LetterKey, N>& table, char32_t final,
                  const std::vector<int>& parameters, bool alt) {
  for (const LetterKey& entry : table) {
    if (static_cast<char32_t>(entry.final) != final) continue;
    const std::optional<Modifiers> modifiers = letterModifiers(parameters);
    if (!modifiers) return {};
    return resolve(entry.key, combine(combine(*modifiers, entry.implied), {false, false, alt}));
  }
  return {};
}

bool isAsciiLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::vector<KeyText> KeyDecoder::feed(char32_t c) {
  std::vector<KeyText> keys;
  switch (state_) {
    case State::Ground:
      feedGround(c, keys);
      break;
    case State::Escape:
      feedEscape(c, keys);
      break;
    case State::EscapeEscape:
      if (c == '[') {
        startSequence(State::Csi, true);
      } else if (c == 'O') {
        startSequence(State::Ss3, true);
      } else if (c == Esc) {
        // Three ESCs: the first was a key of its own; the other two still wait.
        keys.push_back(KeyText(1, Esc));
      } else {
        keys.push_back(KeyText(1, Esc));
        feedEscape(c, keys);
      }
      break;
    case State::Csi:
      if (c >= 0x30 && c <= 0x3F) {
        appendParameter(c);
      } else if (c == '$' && !overlong_ && allDigits(parameters_)) {
        // rxvt's Shift form of a numbered key, ESC [ 2 $.
        state_ = State::Ground;
        if (KeyText key = finishCsi(c); !key.empty()) keys.push_back(std::move(key));
      } else if (c >= 0x20 && c <= 0x2F) {
        appendParameter(c);
      } else if (c == '[' && parameters_.empty()) {
        state_ = State::LinuxFunction;
      } else if (c == 'M' && parameters_.empty()) {
        state_ = State::Mouse;
        mouseBytesLeft_ = 3;
      } else if (c == 'n' && parameters_ == "0") {
        state_ = State::Ground;
        ++statusAnswers_;
        // An answer right behind a lone Esc is no input: the Esc still waits for a key
        // (Alt and the key) or for its window to run out (the Esc key).
        if (alt_) state_ = State::Escape;
      } else if (c >= 0x40 && c <= 0x7E) {
        state_ = State::Ground;
        if (KeyText key = finishCsi(c); !key.empty()) keys.push_back(std::move(key));
      } else {
        // A control or non-ASCII character cannot be part of a sequence: what came so far
        // is dropped and the character counts on its own.
        state_ = State::Ground;
        feedGround(c, keys);
      }
      break;
    case State::Ss3:
      if (c >= 0x20 && c <= 0x3F) {
        appendParameter(c);
      } else if (c >= 0x40 && c <= 0x7E) {
        state_ = State::Ground;
        if (KeyText key = finishSs3(c); !key.empty()) keys.push_back(std::move(key));
      } else {
        state_ = State::Ground;
        feedGround(c, keys);
      }
      break;
    case State::LinuxFunction:
      state_ = State::Ground;
      if (c >= 'A' && c <= 'E') {
        keys.push_back(resolve(static_cast<NamedKey>(F1 + (c - 'A')), {false, false, alt_}));
      } else if (c < 0x20 || c > 0x7E) {
        feedGround(c, keys);
      }
      break;
    case State::Mouse:
      // The report's bytes are coordinates, not keys, whatever they look like.
      if (--mouseBytesLeft_ == 0) state_ = State::Ground;
      break;
  }
  return keys;
}

std::vector<KeyText> KeyDecoder::timeout() {
  std::vector<KeyText> keys;
  switch (state_) {
    case State::Escape:
      keys.push_back(KeyText(1, Esc));
      break;
    case State::EscapeEscape:
      keys.push_back(KeyText(1, Esc));
      keys.push_back(KeyText(1, Esc));
      break;
    case State::Ss3:
      // Alt+Shift+O sends ESC O, the start of a sequence that never goes on.
      if (parameters_.empty() && !alt_) keys.push_back(extendedKey(altLetter('O')));
      break;
    default:
      break;
  }
  state_ = State::Ground;
  return keys;
}

void KeyDecoder::feedGround(char32_t c, std::vector<KeyText>& keys) {
  if (c == Esc) {
    state_ = State::Escape;
  } else if (c == C1Csi) {
    startSequence(State::Csi, false);
  } else if (c == C1Ss3) {
    startSequence(State::Ss3, false);
  } else if (c == '\r' || c == '\n') {
    keys.push_back(KeyText(1, keychar::Enter));
  } else if (c == keychar::Backspace || c == keychar::Delete) {
    keys.push_back(KeyText(1, keychar::Backspace));
  } else if (c == 0 || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
    // NUL would read as the start of an extended key; invalid code points are no keys.
    // C1 controls pass, so that an entry rings the bell for them as for other controls.
  } else {
    keys.push_back(KeyText(1, c));
  }
}

void KeyDecoder::feedEscape(char32_t c, std::vector<KeyText>& keys) {
  state_ = State::Ground;
  if (c == '[') {
    startSequence(State::Csi, false);
  } else if (c == 'O') {
    startSequence(State::Ss3, false);
  } else if (c == Esc) {
    state_ = State::EscapeEscape;
  } else if (isAsciiLetter(c)) {
    // Alt+a and Alt+A are the same key.
    keys.push_back(extendedKey(altLetter(static_cast<char>(asciiUpper(c)))));
  } else if (c >= '1' && c <= '9') {
    keys.push_back(extendedKey(scan::Alt1 + (c - '1')));
  } else if (c == '0') {
    keys.push_back(extendedKey(scan::Alt1 + 9));
  } else if (c == '-') {
    keys.push_back(extendedKey(scan::Alt1 + 10));
  } else if (c == '=') {
    keys.push_back(extendedKey(scan::Alt1 + 11));
  }
  // Alt with any other key has no PC code.
}

void KeyDecoder::startSequence(State state, bool alt) {
  state_ = state;
  parameters_.clear();
  overlong_ = false;
  alt_ = alt;
}

void KeyDecoder::appendParameter(char32_t c) {
  if (parameters_.size() < MaxParameterLength) {
    parameters_.push_back(static_cast<char>(c));
  } else {
    overlong_ = true;
  }
}

KeyText KeyDecoder::finishCsi(char32_t final) {
  if (overlong_) return {};
  const std::optional<std::vector<int>> parameters = parseParameters(parameters_);
  if (!parameters) return {};

  if (final == '~' || final == '$' || final == '^' || final == '@') {
    if (parameters->empty() || parameters->size() > 2) return {};
    Modifiers modifiers{final == '$' || final == '@', final == '^' || final == '@', alt_};
    if (parameters->size() == 2) {
      const std::optional<Modifiers> given = modifiersFromParameter((*parameters)[1]);
      if (!given) return {};
      modifiers = combine(modifiers, *given);
    }
    for (const NumberedKey& entry : NumberedKeys) {
      if (entry.number != (*parameters)[0]) continue;
      return resolve(entry.key, combine(modifiers, {entry.shift, false, false}));
    }
    return {};
  }
  return letterKey(CsiLetterKeys, final, *parameters, alt_);
}

KeyText KeyDecoder::finishSs3(char32_t final) {
  if (overlong_) return {};
  if (parameters_.empty() && !alt_) {
    for (const KeypadKey& entry : KeypadKeys) {
      if (static_cast<char32_t>(entry.final) == final) return KeyText(1, entry.character);
    }
  }
  const std::optional<std::vector<int>> parameters = parseParameters(parameters_);
  if (!parameters) return {};
  return letterKey(Ss3LetterKeys, final, *parameters, alt_);
}
