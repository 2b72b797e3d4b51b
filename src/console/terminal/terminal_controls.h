// The terminal's control strings, as data: those the screen writer uses, and those the real
// terminal sends itself when it takes the terminal and gives it back. Filled from the
// terminal's description by the real terminal through the one table below, by hand in
// tests. An empty string or an empty function is a control the terminal lacks; every one
// but the cursor address may be missing, and the writer then uses a form the terminal has.
//
// The strings are sent as they are: padding is already done (a delay the description asks
// for is in them as pad characters or not at all), and the output is not translated (no
// line feed becomes CR LF), so a line feed moves the cursor down and nothing else.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <variant>

struct TerminalControls {
  // Rows and columns count from 0, as terminfo counts them.
  std::function<std::string(int row, int column)> cursorAddress;  // cup
  std::function<std::string(int column)> columnAddress;           // hpa
  std::function<std::string(int row)> rowAddress;                 // vpa
  std::function<std::string(int count)> cursorRightBy;            // cuf
  std::function<std::string(int count)> cursorLeftBy;             // cub
  std::function<std::string(int count)> cursorUpBy;               // cuu
  std::function<std::string(int count)> cursorDownBy;             // cud
  std::string cursorHome;                                         // home
  std::string carriageReturn;                                     // cr
  std::string cursorRight;                                        // cuf1
  std::string cursorLeft;                                         // cub1
  std::string cursorUp;                                           // cuu1
  std::string cursorDown;                                         // cud1

  std::string clearScreen;     // clear: blanks everything, cursor home
  std::string clearToLineEnd;  // el: blanks from the cursor to the end of its row, in place
  std::string exitAttributes;  // sgr0: plain text, and on most terminals default colours
  std::string bold;
  std::string blink;
  std::function<std::string(int color)> foreground;  // setaf, ANSI colour numbers
  std::function<std::string(int color)> background;  // setab
  int colors = 0;
  int colorPairs = 0;
  // A direct-colour terminal (the RGB capability) takes a colour number of 8 or more as
  // a red, green and blue value of this many bits each, not as an index; 0 elsewhere.
  // Its numbers 0 to 7 stay the ANSI colours.
  int directColorBits = 0;
  // Attributes the terminal cannot show together with colours (ncv).
  bool boldWithoutColor = false;
  bool blinkWithoutColor = false;
  // Erasing fills with the pen's background rather than the terminal's own (bce).
  bool backColorErase = false;
  // Writing the last column wraps (am); the wrap waits for the next character (xenl).
  bool autoMargins = false;
  bool eatsNewlineGlitch = false;

  // Where the terminal cannot hide the cursor (no civis), the cursor waits where the
  // frame's hidden cursor would stand rather than wherever the last change ended.
  std::string cursorInvisible;  // civis
  std::string cursorVisible;    // cnorm
  // The cursor's shape, sent again each time the cursor is shown, since cnorm may set the
  // terminal's usual one (xterm's stops the blinking); empty: the terminal's own.
  std::string cursorShape;

  // What the real terminal sends itself, around the writer's frames.
  std::string originalColors;   // op: the terminal's own colours again
  std::string enterFullScreen;  // smcup: the full-screen mode (the alternate screen)
  std::string exitFullScreen;   // rmcup: back from the full-screen mode
  std::string characterSets;    // enacs: the alternate character set made ready
  std::function<std::string(int top, int bottom)> scrollRegion;  // csr: the rows that scroll
  std::string exitInsertMode;   // rmir: characters written replace, not push aside
  std::string keypadOff;        // rmkx: the cursor keys in their usual mode
  std::string bell;             // bel
  std::function<std::string(int shape)> cursorStyle;  // Ss, an extension: the cursor's shape
  std::string cursorStyleReset;  // Se, an extension: the terminal's own cursor shape again

  // A character as the terminal's character set has it; empty: UTF-8. Not from the
  // description: the real terminal sets it for a locale that is not UTF-8.
  std::function<std::string(char32_t)> characterBytes;
};

// Where a capability of the description goes; the kind of the slot is the capability's: a
// flag, a number, a string, a string with one or with two parameters.
using TerminalControlSlot =
    std::variant<bool TerminalControls::*, int TerminalControls::*,
                 std::string TerminalControls::*, std::function<std::string(int)> TerminalControls::*,
                 std::function<std::string(int, int)> TerminalControls::*>;

struct TerminalControl {
  std::string_view name;  // as the terminal's description names it (terminfo's short name)
  TerminalControlSlot slot;
};

// Every control the program takes from the terminal's description, once: the real
// terminal's loader fills TerminalControls from it, and its test compares what it loads
// with the strings written out by hand, capability by capability.
inline constexpr std::array<TerminalControl, 37> TerminalControlTable{{
    {"cup", &TerminalControls::cursorAddress},
    {"hpa", &TerminalControls::columnAddress},
    {"vpa", &TerminalControls::rowAddress},
    {"cuf", &TerminalControls::cursorRightBy},
    {"cub", &TerminalControls::cursorLeftBy},
    {"cuu", &TerminalControls::cursorUpBy},
    {"cud", &TerminalControls::cursorDownBy},
    {"home", &TerminalControls::cursorHome},
    {"cr", &TerminalControls::carriageReturn},
    {"cuf1", &TerminalControls::cursorRight},
    {"cub1", &TerminalControls::cursorLeft},
    {"cuu1", &TerminalControls::cursorUp},
    {"cud1", &TerminalControls::cursorDown},
    {"clear", &TerminalControls::clearScreen},
    {"el", &TerminalControls::clearToLineEnd},
    {"sgr0", &TerminalControls::exitAttributes},
    {"bold", &TerminalControls::bold},
    {"blink", &TerminalControls::blink},
    {"setaf", &TerminalControls::foreground},
    {"setab", &TerminalControls::background},
    {"colors", &TerminalControls::colors},
    {"pairs", &TerminalControls::colorPairs},
    {"bce", &TerminalControls::backColorErase},
    {"am", &TerminalControls::autoMargins},
    {"xenl", &TerminalControls::eatsNewlineGlitch},
    {"civis", &TerminalControls::cursorInvisible},
    {"cnorm", &TerminalControls::cursorVisible},
    {"op", &TerminalControls::originalColors},
    {"smcup", &TerminalControls::enterFullScreen},
    {"rmcup", &TerminalControls::exitFullScreen},
    {"enacs", &TerminalControls::characterSets},
    {"csr", &TerminalControls::scrollRegion},
    {"rmir", &TerminalControls::exitInsertMode},
    {"rmkx", &TerminalControls::keypadOff},
    {"bel", &TerminalControls::bell},
    {"Ss", &TerminalControls::cursorStyle},
    {"Se", &TerminalControls::cursorStyleReset},
}};
