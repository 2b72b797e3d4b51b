// The terminal's control strings that the screen writer uses, as data: filled from the
// terminal's description by the real terminal, by hand in tests. An empty string or an
// empty function is a control the terminal lacks; every one but the cursor address may be
// missing, and the writer then uses a form the terminal has.
//
// The strings are sent as they are: padding is already done (a delay the description asks
// for is in them as pad characters or not at all), and the output is not translated (no
// line feed becomes CR LF), so a line feed moves the cursor down and nothing else.
#pragma once

#include <functional>
#include <string>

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

  // A character as the terminal's character set has it; empty: UTF-8.
  std::function<std::string(char32_t)> characterBytes;
};
