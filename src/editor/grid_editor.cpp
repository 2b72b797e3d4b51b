// Menu choice 4: one robot's program as a 16 x 9 grid of codes, a cursor moved by the
// cursor block or the digit keys, the description of the cursor cell, and SPACE to place
// a new code, typed or composed.
#include "editor/grid_editor.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "codes/instruction_codes.h"
#include "console/terminal/console.h"
#include "console/terminal/key_panel.h"
#include "console/text/ascii_case.h"
#include "editor/composer.h"
#include "session/robot_prompt.h"
#include "session/session.h"

namespace {

enum class EditMode { DirectInput = 0, MenuSelect = 1 };

constexpr int HeaderColor = 3;
constexpr int TextColor = 7;
constexpr int DestructColor = 12;
constexpr int CodeColor = 15;
constexpr int CursorColor = 30;

constexpr int ColumnHeaderRow = 5;
constexpr int DescriptionRow = 23;
// Blanks that wipe the direct-input prompt and the typed answer.
constexpr int PromptClearWidth = 73;

// The cursor block and Home/End/PgUp/PgDn act as the digits of the numeric keypad.
struct KeypadKey {
  char32_t scanCode;
  char32_t digit;
};
constexpr KeypadKey KeypadKeys[] = {
    {scan::End, U'1'},    {scan::Down, U'2'}, {scan::PageDown, U'3'}, {scan::Left, U'4'},
    {scan::Right, U'6'},  {scan::Home, U'7'}, {scan::Up, U'8'},       {scan::PageUp, U'9'},
};

// The keys of the grid besides those that move the cursor.
constexpr char32_t EditKey = U' ';
constexpr char32_t ReturnKey = U'Q';

// The cursor step of each digit key, laid out as on the keypad; 0 and 5 stay.
struct CursorStep {
  int dx;
  int dy;
};
constexpr CursorStep DigitSteps[10] = {
    {0, 0},  {-1, 1}, {0, 1},  {1, 1}, {-1, 0},
    {0, 0},  {1, 0},  {-1, -1}, {0, -1}, {1, -1},
};

int cellRow(int y) { return 2 * y + 4; }
int cellColumn(int x) { return 4 * x; }

void printCell(Session& session, int robot, int x, int y, int color, Then then) {
  Console& console = session.console;
  console.locate(cellRow(y), cellColumn(x));
  console.setColor(color);
  console.printNumber(static_cast<int>(session.workspace.robot(robot).program.at(x, y)), then);
}

// A header is the number with ":" over its trailing blank.
void printHeader(Console& console, int value, Then then) {
  console.setColor(HeaderColor);
  console.printNumber(value, Then::Stay);
  console.locate(std::nullopt, console.cursorColumn() - 1);
  console.printText(":", then);
}

KeyPanel editModeKeyPanel() {
  return KeyPanel{"EDIT MODE", {{"1 Enter", "direct input"}, {"2 Enter", "menu select"}}};
}

EditMode askEditMode(Console& console) {
  console.showKeys(editModeKeyPanel());
  for (;;) {
    console.printText("1-DIRECT INPUT", Then::NewLine);
    console.printText("2-MENU SELECT", Then::NewLine);
    const float answer = console.inputNumber("CHOICE");
    if (answer == 1) return EditMode::DirectInput;
    if (answer == 2) return EditMode::MenuSelect;
  }
}

void drawScreen(Session& session, int robot) {
  Console& console = session.console;
  console.clearScreen();
  console.printText("PROGRAM OF ROBOT #", Then::Stay);
  console.printNumber(robot, Then::Stay);
  console.printText("    (Press 'Q' to return to menu)", Then::NewLine);
  console.printText("For instructions and descriptions of number codes see file 'MOX.TXT'",
                    Then::NewLine);
  console.printText("TO SAVE OR LOAD A PROGRAM YOU MUST RETURN TO THE MAIN MENU.", Then::NewLine);
  console.printText("CURSOR KEYS-MOVE CURSOR    Q-RETURN TO MENU    SPACE-EDIT PROGRAM ELEMENT",
                    Then::NewLine);
  for (int x = 1; x <= ProgramColumns; ++x) {
    for (int y = 1; y <= ProgramRows; ++y) {
      printCell(session, robot, x, y, CodeColor, Then::NewLine);
      console.locate(ColumnHeaderRow, cellColumn(x));
      printHeader(console, x, Then::Stay);
      if (x == 1) {
        console.locate(cellRow(y), 1);
        printHeader(console, y, Then::NewLine);
      }
    }
  }
}

void drawDescription(Console& console, InstructionCode code) {
  console.setColor(TextColor);
  const InstructionDescription description = describeInstruction(code);
  if (description.kind == DescriptionKind::Destruct) {
    console.setColor(DestructColor);
  } else if (description.kind == DescriptionKind::Unknown) {
    console.beep();
    console.setColor(CursorColor);
  }
  console.locate(DescriptionRow, 1);
  console.printText(description.text, Then::NewLine);
}

// The cursor block becomes keypad digits and letters become capitals; other keys keep
// their text and so match no command.
KeyText normalizedKey(KeyText key) {
  if (isExtendedKey(key)) {
    for (const KeypadKey& keypad : KeypadKeys) {
      if (key[1] == keypad.scanCode) return KeyText(1, keypad.digit);
    }
    return key;
  }
  if (key.size() == 1) key[0] = asciiUpper(key[0]);
  return key;
}

// Keypad cells of the panel: a digit and the keys that stand for it, 9 columns each.
constexpr std::size_t KeypadCellWidth = 9;

// The panel of the grid, from the grid's own key handling: each digit that moves the
// cursor stands where its step points on the keypad, with the keys that normalizedKey turns
// into it; then the keys that edit and return.
KeyPanel gridKeyPanel(EditMode mode) {
  KeyPanel panel{"GRID EDITOR", {{"", "Move the cursor cell:"}}};
  // cells[dy + 1][dx + 1]: the digit whose step is (dx, dy).
  std::string cells[3][3];
  for (char32_t digit = U'1'; digit <= U'9'; ++digit) {
    const CursorStep step = DigitSteps[digit - U'0'];
    if (step.dx == 0 && step.dy == 0) continue;
    cells[step.dy + 1][step.dx + 1] =
        std::string(1, static_cast<char>(digit)) + " " + keyNames([digit](const KeyText& key) {
          return isExtendedKey(key) && normalizedKey(key) == KeyText(1, digit);
        });
  }
  for (const auto& cellsOfRow : cells) {
    std::string row;
    for (std::size_t column = 0; column < 3; ++column) {
      row += cellsOfRow[column];
      row.resize(std::max(row.size(), (column + 1) * KeypadCellWidth), ' ');
    }
    panel.lines.push_back({row.substr(0, row.find_last_not_of(' ') + 1), ""});
  }
  const char* editAction = mode == EditMode::DirectInput ? "type a new code" : "pick a new code";
  panel.lines.push_back(
      {keyNames([](const KeyText& key) { return normalizedKey(key) == KeyText(1, EditKey); }),
       editAction});
  panel.lines.push_back(
      {keyNames([](const KeyText& key) { return normalizedKey(key) == KeyText(1, ReturnKey); }),
       "back to the menu"});
  return panel;
}

KeyPanel directCodeKeyPanel() {
  return KeyPanel{"NEW CODE", {{"0-" + std::to_string(HighestEditorCode) + " Enter", "place it"}}};
}

InstructionCode askDirectCode(Console& console) {
  console.showKeys(directCodeKeyPanel());
  for (;;) {
    console.setColor(TextColor);
    console.locate(DescriptionRow, 1);
    const float answer = console.inputNumber("WHAT NEW NUMBER CODE DO YOU WISH PLACED HERE");
    if (answer == std::trunc(answer) && answer >= 0 && answer <= HighestEditorCode) {
      return static_cast<InstructionCode>(answer);
    }
  }
}

}  // namespace

void editProgram(Session& session) {
  Console& console = session.console;
  console.resetTextMode();
  const EditMode mode = askEditMode(console);
  const int robot = askRobotNumber(session, "FOR WHICH ROBOT");
  RobotProgram& program = session.workspace.robot(robot).program;
  drawScreen(session, robot);
  const KeyPanel keys = gridKeyPanel(mode);
  console.showKeys(keys);

  int x = 1;
  int y = 1;
  // A one-digit code drawn over a longer one would leave the old value's last digit in
  // the cell's fourth column; the next redraw blanks it.
  bool padNextRedraw = false;
  for (;;) {
    printCell(session, robot, x, y, CursorColor, Then::Stay);
    if (padNextRedraw) {
      padNextRedraw = false;
      console.printText(" ", Then::Stay);
    }
    drawDescription(console, program.at(x, y));

    const KeyText key = normalizedKey(console.waitKey());
    if (key.size() != 1) continue;
    const char32_t c = key[0];
    if (c >= U'0' && c <= U'9') {
      printCell(session, robot, x, y, CodeColor, Then::NewLine);
      const CursorStep step = DigitSteps[c - U'0'];
      const int newX = x + step.dx;
      const int newY = y + step.dy;
      // A move that would leave the grid in either coordinate does not happen at all.
      if (newX >= 1 && newX <= ProgramColumns && newY >= 1 && newY <= ProgramRows) {
        x = newX;
        y = newY;
      }
      printCell(session, robot, x, y, CursorColor, Then::NewLine);
      console.setColor(TextColor);
    } else if (c == EditKey && mode == EditMode::DirectInput) {
      const InstructionCode code = askDirectCode(console);
      console.locate(DescriptionRow, 1);
      console.printText(std::string(PromptClearWidth, ' '), Then::Stay);
      padNextRedraw = code <= 9;
      program.at(x, y) = code;
      console.showKeys(keys);
    } else if (c == EditKey && mode == EditMode::MenuSelect) {
      padNextRedraw = composeInstruction(session, robot, x, y) <= 9;
      console.showKeys(keys);
    } else if (c == ReturnKey) {
      console.setColor(TextColor);
      return;
    }
  }
}
