// Fuzzes the key loops of the screens (grid editor, composer, hardware editor, entry
// editor, file-name prompt) with any key stream. Whatever the keys, the text cursor stays
// on the screen, the grid cursor on one cell, the hardware marker on one line, every value
// within its range, and each screen ends when the keys do (the scripted terminal throws
// when they run out, which is the normal end here).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>

#include "console/terminal/console.h"
#include "console/text/utf8.h"
#include "editor/grid_editor.h"
#include "exchange/file_name_prompt.h"
#include "hardware/hardware_editor.h"
#include "scripted_session.h"
#include "scripted_terminal.h"
#include "session/session.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// Input bytes as keys: 0x00 to 0x7F the character itself (Ctrl+C, Enter, Esc and the other
// controls included), 0x80 to 0xFD character 0 plus scan codes 15 to 140, 0xFE a character
// above 127 chosen by the next byte, 0xFF a moment without a key.
constexpr std::uint8_t WideByte = 0xFE;
constexpr std::uint8_t PauseByte = 0xFF;
constexpr char32_t WideCharacters[] = {0xE9, 0xC9, MalformedByte, 0x85, 0x9B, 0x8F, 0x9F,
                                       0xA0, 0x20AC, 0x4E2D, 0x1F600, 0x10FFFF};
// Enough keys for every screen to reach every state, few enough to keep a run short.
constexpr std::size_t MaxKeys = 2000;

void scriptKeys(ScriptedTerminal& terminal, const std::uint8_t* data, std::size_t size) {
  std::size_t keys = 0;
  for (std::size_t i = 0; i < size && keys < MaxKeys; ++i, ++keys) {
    const std::uint8_t byte = data[i];
    if (byte < 0x80) {
      terminal.press(KeyText(1, byte));
    } else if (byte < WideByte) {
      terminal.pressExtended(static_cast<char32_t>(byte - 0x80 + 15));
    } else if (byte == WideByte && i + 1 < size) {
      ++i;
      terminal.press(KeyText(1, WideCharacters[data[i] % std::size(WideCharacters)]));
    } else if (byte == PauseByte) {
      terminal.later();
    }
  }
}

enum class Screen { GridDirect, GridMenu, Hardware, Entry, FileName, Count };

// The hardware values each run starts from: the standard robot, both ends of the limits,
// and values from a file far beyond them.
struct HardwareStart {
  HardwareSettings settings;
  bool withinLimits;
};
constexpr HardwareStart HardwareStarts[] = {
    {StandardHardware, true},
    {{.chassisType = 1, .weaponType = 1, .heatSinks = 1, .explosives = 1, .armor = 10}, true},
    {{.chassisType = 5, .weaponType = 5, .heatSinks = 20, .explosives = 20, .armor = 200}, true},
    {{.chassisType = -32768, .weaponType = 32767, .heatSinks = 32767, .explosives = -32768,
      .armor = 15},
     false},
};

bool hardwareWithinLimits(const HardwareSettings& h) {
  return h.chassisType >= 1 && h.chassisType <= 5 && h.weaponType >= 1 && h.weaponType <= 5 &&
         h.heatSinks >= 1 && h.heatSinks <= 20 && h.explosives >= 1 && h.explosives <= 20 &&
         h.armor >= 10 && h.armor <= 200 && h.armor % 10 == 0;
}

bool programWithinCodes(const RobotProgram& program) {
  for (const auto& column : program.cells) {
    for (const InstructionCode code : column) {
      if (code < 0 || code > 270) return false;
    }
  }
  return true;
}

// The blinking cursor of the grid shows on the digits of one cell of a grid row. (Blanks
// in its colour show nothing: the blank behind a one-digit code keeps it when the cursor
// moves on.) A refused direct-input entry on row 23 scrolls the screen with its "Redo from
// start", as on the PC, and the grid stays shifted until it is drawn again: then the
// heading is no longer on row 1 and only the text cursor can be checked.
void checkGridCursor(const TextScreen& screen) {
  if (screen.rowText(1).rfind("PROGRAM OF ROBOT #", 0) != 0) return;
  int row = 0;
  int first = 0;
  int last = 0;
  for (int r = 6; r <= 22; ++r) {
    for (int c = 1; c <= TextScreen::Columns; ++c) {
      if (screen.cell(r, c).color != 30 || screen.cell(r, c).character == U' ') continue;
      check(row == 0 || row == r);
      row = r;
      if (first == 0) first = c;
      last = c;
    }
  }
  if (row == 0) return;
  check(row % 2 == 0);
  const int x = first / 4;
  check(x >= 1 && x <= 16 && last <= 4 * x + 3);
}

// One line of the hardware screen carries the yellow marker in column 26.
void checkHardwareMarker(const TextScreen& screen) {
  int markers = 0;
  for (int r = 1; r <= TextScreen::Rows; ++r) {
    const ScreenCell& cell = screen.cell(r, 26);
    if (cell.character == U'>' && cell.color == 14) {
      check(r >= 2 && r <= 6);
      ++markers;
    }
  }
  check(markers <= 1);
}

class CheckingTerminal : public ScriptedTerminal {
 public:
  CheckingTerminal(Screen screen, const Session* session, bool hardwareLimits)
      : screen_(screen), session_(session), hardwareLimits_(hardwareLimits) {}

  void present(const TextScreen& screen) override {
    ScriptedTerminal::present(screen);
    check(screen.cursorRow() >= 1 && screen.cursorRow() <= TextScreen::Rows);
    check(screen.cursorColumnRaw() >= 1 && screen.cursorColumnRaw() <= TextScreen::Columns + 1);
    if (session_ == nullptr) return;
    const Robot& robot = session_->workspace.robot(1);
    switch (screen_) {
      case Screen::GridDirect:
      case Screen::GridMenu:
        checkGridCursor(screen);
        check(programWithinCodes(robot.program));
        break;
      case Screen::Hardware:
        checkHardwareMarker(screen);
        if (hardwareLimits_) check(hardwareWithinLimits(robot.hardware));
        break;
      default:
        break;
    }
  }

  void watch(const Session* session) { session_ = session; }

 private:
  Screen screen_;
  const Session* session_;
  bool hardwareLimits_;
};

bool isNameCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

void checkFileName(const std::optional<std::string>& name) {
  if (!name) return;
  check(name->size() >= 5 && name->size() <= 12);
  check(name->substr(name->size() - 4) == RobotProgramExtension);
  check((*name)[0] >= 'A' && (*name)[0] <= 'Z');
  for (std::size_t i = 0; i + 4 < name->size(); ++i) check(isNameCharacter((*name)[i]));
}

void checkEntry(const std::u32string& entry) {
  check(entry.size() <= 255);
  for (const char32_t c : entry) check(c >= 32 && c != 127 && !(c >= 0x80 && c <= 0x9F));
}

void runScreen(Screen screen, const HardwareStart& start,
               ScriptedSessionOn<CheckingTerminal>& run) {
  CheckingTerminal& terminal = run.terminal;
  Console& console = run.console;
  Session& session = run.session;
  session.workspace.robotCount = 1;
  session.workspace.robot(1).program = DefaultProgram;
  session.workspace.robot(1).hardware = start.settings;
  switch (screen) {
    case Screen::GridDirect:
    case Screen::GridMenu:
      terminal.watch(&session);
      editProgram(session);
      break;
    case Screen::Hardware:
      terminal.watch(&session);
      editHardware(session);
      break;
    case Screen::Entry:
      for (;;) {
        const float value = console.inputNumber("NUMBER");
        check(!std::isnan(value) && !std::isinf(value));
        checkEntry(console.inputLine());
      }
    case Screen::FileName:
      for (;;) checkFileName(askFileName(console, FileNameHeader, RobotProgramExtension));
    case Screen::Count:
      break;
  }
  check(programWithinCodes(session.workspace.robot(1).program));
  if (start.withinLimits) check(hardwareWithinLimits(session.workspace.robot(1).hardware));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const auto screen = static_cast<Screen>(data[0] % static_cast<int>(Screen::Count));
  const HardwareStart& start = HardwareStarts[data[1] % std::size(HardwareStarts)];
  ScriptedSessionOn<CheckingTerminal> run(screen, nullptr, start.withinLimits);
  // The grid editor asks for its mode and the robot first, the hardware editor for the
  // robot; the keys under test follow.
  if (screen == Screen::GridDirect) run.terminal.type("1\r1\r");
  if (screen == Screen::GridMenu) run.terminal.type("2\r1\r");
  if (screen == Screen::Hardware) run.terminal.type("1\r");
  scriptKeys(run.terminal, data + 2, size - 2);
  try {
    runScreen(screen, start, run);
  } catch (const ScriptExhausted&) {
    // The keys ran out while a screen waited: the normal end of a run.
  } catch (const ProgramBreak&) {
    // Ctrl+C in a typed entry breaks off the program, as it should.
  }
  return 0;
}
