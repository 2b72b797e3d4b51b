// The PC colours on the terminal, and the shortest pen changes between them.
#include "console/terminal/pen_changes.h"

#include <array>
#include <string_view>

namespace {

// The ANSI colour of each PC colour 0 to 7 (PC 1 is blue, ANSI 1 is red, and so on);
// 8 to 15 are the bright ones in the same order.
constexpr std::array<int, 8> AnsiOfPcColor = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int Black = 0;
constexpr int BlinkBit = 16;

// Looks kept: 17 foregrounds (none, 0 to 15) times bold times blink; pens are those
// looks known, or unknown.
constexpr int LookCount = 17 * 4;

int indexOf(const CellLook& look) {
  return (look.foreground + 1) * 4 + (look.bold ? 2 : 0) + (look.blink ? 1 : 0);
}

int indexOf(const Pen& pen) { return pen.known ? indexOf(pen.look) : LookCount; }

constexpr std::string_view Csi = "\x1b[";

// The parameters of a string that is one select-graphic-rendition sequence, CSI, digits
// and semicolons, then "m": "1" of "\x1b[1m".
std::optional<std::string> sgrParameters(std::string_view sequence) {
  if (!sequence.starts_with(Csi) || !sequence.ends_with('m')) return std::nullopt;
  const std::string_view parameters = sequence.substr(Csi.size(), sequence.size() - Csi.size() - 1);
  for (const char c : parameters) {
    if ((c < '0' || c > '9') && c != ';') return std::nullopt;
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
  return scheme;
}

CellLook lookOf(std::uint8_t pcColor, const ColorScheme& scheme) {
  const int pc = pcColor & 15;
  CellLook look;
  const bool bright = pc >= 8;
  if (scheme.colors) {
    look.foreground = AnsiOfPcColor[static_cast<std::size_t>(pc & 7)] +
                      (bright && !scheme.boldForBright ? 8 : 0);
  }
  look.bold = bright && scheme.boldForBright;
  look.blink = (pcColor & BlinkBit) != 0;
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
    const int colors = scheme_.boldForBright ? 8 : 16;
    for (int color = 0; color < colors && combined_; ++color) {
      const std::optional<std::string> parameter = sgrParameters(controls.foreground(color));
      combined_ = parameter.has_value();
      if (parameter) foregroundParameters_.push_back(*parameter);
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
  const int key = indexOf(pen) * LookCount + indexOf(look);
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
      scheme_.colors ? foregroundParameters_[static_cast<std::size_t>(look.foreground)] : std::string();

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
