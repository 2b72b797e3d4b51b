// The PC colours on the terminal, and the shortest pen changes between them.
#include "console/terminal/pen_changes.h"

#include <array>
#include <string_view>

namespace {

// The ANSI colour of each PC colour 0 to 7 (PC 1 is blue, ANSI 1 is red, and so on);
// 8 to 15 are the bright ones in the same order.
constexpr std::array<int, 8> AnsiOfPcColor = {0, 4, 2, 6, 1, 5, 3, 7};
// The PC's bright colours 8 to 15 as red, green and blue of 8 bits each: dark grey, light
// blue, light green, light cyan, light red, light magenta, yellow, white.
constexpr std::array<std::uint32_t, 8> RgbOfBrightPcColor = {
    0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff};
constexpr int Black = 0;
constexpr int BlinkBit = 16;

// A look as a number: the foreground (none, an ANSI colour or an RGB value) times bold
// times blink; a pen is such a look known, or unknown.
std::uint64_t indexOf(const CellLook& look) {
  return static_cast<std::uint64_t>(look.foreground + 1) * 4 + (look.bold ? 2 : 0) +
         (look.blink ? 1 : 0);
}

constexpr std::uint64_t UnknownPen = std::uint64_t{1} << 31;
std::uint64_t indexOf(const Pen& pen) { return pen.known ? indexOf(pen.look) : UnknownPen; }

// An RGB value of 8 bits a component as the terminal's colour number of bits a component.
int directColor(std::uint32_t rgb, int bits) {
  int value = 0;
  for (const int shift : {16, 8, 0}) {
    value = (value << bits) | static_cast<int>(((rgb >> shift) & 0xff) >> (8 - bits));
  }
  return value;
}

constexpr std::string_view Csi = "\x1b[";

// The parameters of a string that is one select-graphic-rendition sequence, CSI, digits
// and semicolons (colons between the parts of one, as in a direct colour), then "m": "1"
// of "\x1b[1m".
std::optional<std::string> sgrParameters(std::string_view sequence) {
  if (!sequence.starts_with(Csi) || !sequence.ends_with('m')) return std::nullopt;
  const std::string_view parameters = sequence.substr(Csi.size(), sequence.size() - Csi.size() - 1);
  for (const char c : parameters) {
    if ((c < '0' || c > '9') && c != ';' && c != ':') return std::nullopt;
  }
  return std::string(parameters);
}

// The reset parameter of the terminal's sgr0, which may carry more than the reset: xterm's
// selects the ASCII character set too, screen's shifts into it. Those parts matter only
// once, when the terminal is taken over and sgr0 is sent whole; nothing else changes the
// character set.
std::optional<std::string> resetParameterOf(std::string_view reset) {
  const std::size_t start = reset.find(Csi);
  if (start == std::string_view::npos) return std::nullopt;
  const std::size_t end = reset.find('m', start);
  if (end == std::string_view::npos) return std::nullopt;
  std::optional<std::string> parameters = sgrParameters(reset.substr(start, end - start + 1));
  if (!parameters || (!parameters->empty() && *parameters != "0")) return std::nullopt;
  return parameters;
}

// One sequence of the parameters; an empty one keeps its place ("CSI ;1m" resets, then
// sets bold).
std::string sgrSequence(const std::vector<std::string>& parameters) {
  std::string sequence(Csi);
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    if (i > 0) sequence += ';';
    sequence += parameters[i];
  }
  return sequence + 'm';
}

}  // namespace

ColorScheme colorSchemeOf(const TerminalControls& controls) {
  ColorScheme scheme;
  scheme.colors = controls.colors > 0 && controls.foreground && controls.background;
  scheme.boldForBright = !scheme.colors || controls.colors < 16 || controls.colorPairs < 17;
  if (scheme.colors) {
    scheme.directColorBits = controls.directColorBits > 0 && controls.directColorBits <= 8
                                 ? controls.directColorBits
                                 : 0;
    scheme.bold = !controls.boldWithoutColor;
    scheme.blink = !controls.blinkWithoutColor;
  }
  return scheme;
}

CellLook lookOf(std::uint8_t pcColor, const ColorScheme& scheme) {
  const int pc = pcColor & 15;
  CellLook look;
  const bool bright = pc >= 8;
  if (scheme.colors) {
    // A direct-colour terminal reads 8 to 15 as RGB values (15 as nearly black): the
    // bright ones go as the PC's own RGB.
    look.foreground = AnsiOfPcColor[static_cast<std::size_t>(pc & 7)];
    if (bright && !scheme.boldForBright) {
      look.foreground =
          scheme.directColorBits > 0
              ? directColor(RgbOfBrightPcColor[static_cast<std::size_t>(pc & 7)], scheme.directColorBits)
              : look.foreground + 8;
    }
  }
  look.bold = bright && scheme.boldForBright && scheme.bold;
  look.blink = (pcColor & BlinkBit) != 0 && scheme.blink;
  return look;
}

PenChanges::PenChanges(const TerminalControls& controls)
    : controls_(controls), scheme_(colorSchemeOf(controls)), kept_() {
  const std::optional<std::string> reset = resetParameterOf(controls.exitAttributes);
  const std::optional<std::string> bold = sgrParameters(controls.bold);
  const std::optional<std::string> blink = sgrParameters(controls.blink);
  combined_ = reset && bold && blink;
  if (combined_) {
    resetParameter_ = *reset;
    boldParameter_ = *bold;
    blinkParameter_ = *blink;
  }
  if (combined_ && scheme_.colors) {
    for (std::uint8_t pc = 0; pc < 16 && combined_; ++pc) {
      const int color = lookOf(pc, scheme_).foreground;
      const std::optional<std::string> parameter = sgrParameters(controls.foreground(color));
      combined_ = parameter.has_value();
      if (parameter) foregroundParameters_[color] = *parameter;
    }
    const std::optional<std::string> black = sgrParameters(controls.background(Black));
    combined_ = combined_ && black.has_value();
    if (black) blackParameter_ = *black;
  }
  // Terminfo names no control that turns bold or blink off alone. A terminal that takes
  // its colours as ECMA-48 parameters takes that standard's normal-intensity and steady
  // parameters too, which every colour terminal of that kind knows; one without colours
  // (a VT100) is reset and given the rest again.
  offParameters_ = combined_ && scheme_.colors;
}

const std::string& PenChanges::change(const Pen& pen, const CellLook& look) {
  const std::uint64_t key = (indexOf(pen) << 32) | indexOf(look);
  const auto found = kept_.find(key);
  if (found != kept_.end()) return found->second;
  std::string best = separateChange(pen, look);
  const std::optional<std::string> combined = combinedChange(pen, look);
  if (combined && combined->size() < best.size()) best = *combined;
  return kept_.emplace(key, std::move(best)).first->second;
}

std::string PenChanges::separateChange(const Pen& pen, const CellLook& look) const {
  if (pen.known && pen.look == look) return {};
  const bool turnsOff = !pen.known || (pen.look.bold && !look.bold) || (pen.look.blink && !look.blink);
  std::string change;
  if (turnsOff) change += controls_.exitAttributes;
  if (look.bold && (turnsOff || !pen.look.bold)) change += controls_.bold;
  if (look.blink && (turnsOff || !pen.look.blink)) change += controls_.blink;
  if (scheme_.colors) {
    // After a reset the colours are the terminal's own, which need not be the PC's.
    if (turnsOff || pen.look.foreground != look.foreground) change += controls_.foreground(look.foreground);
    if (turnsOff) change += controls_.background(Black);
  }
  return change;
}

std::optional<std::string> PenChanges::combinedChange(const Pen& pen, const CellLook& look) const {
  if (!combined_) return std::nullopt;
  if (pen.known && pen.look == look) return std::string();
  const std::string foreground =
      scheme_.colors ? foregroundParameters_.at(look.foreground) : std::string();

  std::vector<std::string> reset = {resetParameter_};
  if (look.bold) reset.push_back(boldParameter_);
  if (look.blink) reset.push_back(blinkParameter_);
  if (scheme_.colors) {
    reset.push_back(foreground);
    reset.push_back(blackParameter_);
  }
  const std::string fromReset = sgrSequence(reset);
  if (!pen.known) return fromReset;

  const bool turnsOff = (pen.look.bold && !look.bold) || (pen.look.blink && !look.blink);
  if (turnsOff && !offParameters_) return fromReset;
  std::vector<std::string> changes;
  if (look.bold != pen.look.bold) changes.push_back(look.bold ? boldParameter_ : "22");
  if (look.blink != pen.look.blink) changes.push_back(look.blink ? blinkParameter_ : "25");
  if (look.foreground != pen.look.foreground) changes.push_back(foreground);
  const std::string changed = sgrSequence(changes);
  return changed.size() < fromReset.size() ? changed : fromReset;
}
