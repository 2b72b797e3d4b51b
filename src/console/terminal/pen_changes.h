// How the PC colours look on the terminal, and the shortest string that changes the pen
// (the colour and attributes the terminal writes the next character in) from one look to
// another.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "console/terminal/terminal_controls.h"

// A cell's colour and attributes as the terminal shows them. The background is black
// wherever the terminal has colours, the terminal's own elsewhere.
struct CellLook {
  // The terminal's colour number: an ANSI colour, or on a direct-colour terminal the RGB
  // value of a bright PC colour; -1 on a terminal without colours.
  int foreground = -1;
  bool bold = false;
  bool blink = false;
  bool operator==(const CellLook&) const = default;
};

// What the terminal writes in next; unknown after the terminal was taken over, when
// another program may have left anything.
struct Pen {
  bool known = false;
  CellLook look;
};

// How PC colours show: in the terminal's colours (PC 1 blue is ANSI 4, and so on), the
// bright ones as bold on a terminal of fewer than 16 colours or none, as their RGB values
// on a direct-colour one; blink as blink. An attribute the terminal cannot show with
// colours is left out.
struct ColorScheme {
  bool colors = false;
  bool boldForBright = true;
  int directColorBits = 0;
  bool bold = true;
  bool blink = true;
};

ColorScheme colorSchemeOf(const TerminalControls& controls);
// The look of PC colour 0 to 31 (16 and above blink).
CellLook lookOf(std::uint8_t pcColor, const ColorScheme& scheme);

// The shortest change from any pen to any look, worked out once each and kept.
class PenChanges {
 public:
  explicit PenChanges(const TerminalControls& controls);

  const ColorScheme& scheme() const { return scheme_; }
  // Empty when the pen writes the look already.
  const std::string& change(const Pen& pen, const CellLook& look);
  // The pen after the terminal was given the change.
  static Pen after(const CellLook& look) { return Pen{true, look}; }

 private:
  std::string separateChange(const Pen& pen, const CellLook& look) const;
  std::optional<std::string> combinedChange(const Pen& pen, const CellLook& look) const;

  const TerminalControls& controls_;
  ColorScheme scheme_;
  // Where the terminal writes its attributes and colours as parameters of one ECMA-48
  // select-graphic-rendition sequence, the parameters of each, so that one sequence
  // carries several changes; empty otherwise.
  bool combined_ = false;
  bool offParameters_ = false;
  std::string resetParameter_;
  std::string boldParameter_;
  std::string blinkParameter_;
  std::unordered_map<int, std::string> foregroundParameters_;
  std::string blackParameter_;
  // The changes worked out so far, by pen and look: a screen uses a handful.
  std::unordered_map<std::uint64_t, std::string> kept_;
};
