// Menu choice 4: one robot's program as a 16 x 9 grid of codes, a cursor moved by the
// cursor block or the digit keys, the description of the cursor cell, and SPACE to place
// a new code, typed or composed.
#include "editor/grid_editor.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "codes/instruction_codes.h"
#include "console/terminal/console.h"
#include "console/terminal/key_panel.h"
#include "console/text/ascii_case.h"
#include "editor/composer.h"
#include "editor/program_edits.h"
#include "session/edit_history.h"
#include "session/robot_prompt.h"
#include "session/session.h"

namespace {

enum class EditMode { DirectInput = 0, MenuSelect = 1 };

constexpr int HeaderColor = 3;
constexpr int TextColor = 7;
constexpr int DestructColor = 12;
constexpr int CodeColor = 15;
constexpr int CursorColor = 30;
// The cells of a marked block.
constexpr int BlockColor = 10;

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

// The colour a cell shows in when the cursor is not on it.
using CellColors = std::function<int(int x, int y)>;

void drawScreen(Session& session, int robot, const CellColors& colorOf) {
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
      printCell(session, robot, x, y, colorOf(x, y), Then::NewLine);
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

// A line of the editor's own on row 23, in place of the description for one key: what a
// command did, or why it did nothing.
void drawMessage(Console& console, std::string text) {
  console.setColor(TextColor);
  text.resize(DescriptionWidth, ' ');
  console.locate(DescriptionRow, 1);
  console.printText(text, Then::NewLine);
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

// One run of the grid editor: the robot, where the cursor is, and what the editor's own
// commands keep between keys.
struct GridRun {
  Session& session;
  EditMode mode;
  int robot;
  GridCell cursor;
  // A one-digit code drawn over a longer one would leave the old value's last digit in
  // the cell's fourth column; the next redraw blanks it.
  bool padNextRedraw = false;
  // Shown on row 23 in place of the description after the key that set it.
  std::optional<std::string> message{};
  // The cells the jumps followed started from, the latest last.
  std::vector<GridCell> jumpsFollowed{};
  // A block is marked from the anchor: while it follows the cursor its other corner is the
  // cursor cell; once fixed it stays where it is.
  enum class Mark { None, FollowsCursor, Fixed } mark = Mark::None;
  GridCell anchor{};
  CellBlock fixedBlock{};
  std::optional<CopiedCells> copied{};

  Robot& theRobot() { return session.workspace.robot(robot); }
  RobotProgram& program() { return theRobot().program; }
  std::optional<CellBlock> markedBlock() const {
    if (mark == Mark::None) return std::nullopt;
    if (mark == Mark::FollowsCursor) return blockBetween(anchor, cursor);
    return fixedBlock;
  }
  int restColor(int x, int y) const {
    const std::optional<CellBlock> block = markedBlock();
    return block && blockContains(*block, GridCell{x, y}) ? BlockColor : CodeColor;
  }
};

void drawGrid(GridRun& run) {
  drawScreen(run.session, run.robot, [&run](int x, int y) { return run.restColor(x, y); });
}

void refuse(GridRun& run, std::string why) {
  run.session.console.beep();
  run.message = std::move(why);
}

// The cursor goes to the cell, as a digit key moves it: the cell it leaves loses its
// highlight, a block that follows the cursor is drawn again as it now is.
void moveCursor(GridRun& run, GridCell to) {
  Console& console = run.session.console;
  const GridCell from = run.cursor;
  printCell(run.session, run.robot, from.x, from.y, run.restColor(from.x, from.y), Then::NewLine);
  const std::optional<CellBlock> before = run.markedBlock();
  run.cursor = to;
  if (run.mark == GridRun::Mark::FollowsCursor) {
    const CellBlock after = *run.markedBlock();
    const CellBlock both = blockBetween(GridCell{std::min(before->left, after.left),
                                                 std::min(before->top, after.top)},
                                        GridCell{std::max(before->right, after.right),
                                                 std::max(before->bottom, after.bottom)});
    for (int x = both.left; x <= both.right; ++x) {
      for (int y = both.top; y <= both.bottom; ++y) {
        printCell(run.session, run.robot, x, y, run.restColor(x, y), Then::NewLine);
      }
    }
  }
  printCell(run.session, run.robot, to.x, to.y, CursorColor, Then::NewLine);
  console.setColor(TextColor);
}

// The cells move under the cursor: a mark and the jumps followed named cells that no longer
// hold what they did.
void forgetCellsNamed(GridRun& run) {
  run.mark = GridRun::Mark::None;
  run.jumpsFollowed.clear();
}

// Whether a change leaves every code in its cell or moves codes to other cells.
enum class Cells { StayPut, Move };

// A change of the program by one of the editor's commands, one step of the undo history:
// refused, it rings the bell and says why, and nothing changes; done, the grid is drawn
// again and row 23 says what was done. Returns whether it was done.
bool changeProgram(GridRun& run, const std::string& what, Cells cells,
                   const std::function<std::optional<EditRefusal>(RobotProgram&)>& change) {
  const Robot before = run.theRobot();
  if (const std::optional<EditRefusal> refusal = change(run.program())) {
    refuse(run, refusalText(*refusal));
    return false;
  }
  recordEdit(run.session.edits.of(run.robot), before, run.theRobot(), what);
  if (cells == Cells::Move) forgetCellsNamed(run);
  drawGrid(run);
  run.message = what;
  return true;
}

// After an undo or a redo the grid is drawn as the step left it and row 23 names the step.
void showStepWalked(GridRun& run, const EditStep* step, const char* done, const char* none) {
  if (step == nullptr) return refuse(run, none);
  forgetCellsNamed(run);
  drawGrid(run);
  run.message = done + step->what;
}

void undoChange(GridRun& run) {
  showStepWalked(run, undoEdit(run.session.edits.of(run.robot), run.theRobot()), "UNDONE: ",
                 "NOTHING TO UNDO");
}

void redoChange(GridRun& run) {
  showStepWalked(run, redoEdit(run.session.edits.of(run.robot), run.theRobot()), "REDONE: ",
                 "NOTHING TO REDO");
}

void followJump(GridRun& run) {
  const std::optional<GridCell> target =
      jumpTarget(run.program().at(run.cursor.x, run.cursor.y));
  if (!target) return refuse(run, "NO GOTO HERE TO FOLLOW");
  run.jumpsFollowed.push_back(run.cursor);
  moveCursor(run, *target);
}

void goBack(GridRun& run) {
  if (run.jumpsFollowed.empty()) return refuse(run, "NO JUMP FOLLOWED TO GO BACK ALONG");
  const GridCell from = run.jumpsFollowed.back();
  run.jumpsFollowed.pop_back();
  moveCursor(run, from);
}

// A row or a column inserted or deleted at the cursor: "ROW 3 INSERTED".
void changeLine(GridRun& run, const char* line, int at, const char* done,
                std::optional<EditRefusal> (*change)(RobotProgram&, int)) {
  changeProgram(run, std::string(line) + " " + std::to_string(at) + " " + done, Cells::Move,
                [&](RobotProgram& program) { return change(program, at); });
}

void insertRowHere(GridRun& run) { changeLine(run, "ROW", run.cursor.y, "INSERTED", insertRow); }
void deleteRowHere(GridRun& run) { changeLine(run, "ROW", run.cursor.y, "DELETED", deleteRow); }
void insertColumnHere(GridRun& run) {
  changeLine(run, "COLUMN", run.cursor.x, "INSERTED", insertColumn);
}
void deleteColumnHere(GridRun& run) {
  changeLine(run, "COLUMN", run.cursor.x, "DELETED", deleteColumn);
}

std::string blockText(const CellBlock& block) {
  return cellText({block.left, block.top}) + "-" + cellText({block.right, block.bottom});
}

// M: the first corner, then the other, then no block again.
void markBlock(GridRun& run) {
  switch (run.mark) {
    case GridRun::Mark::None:
      run.mark = GridRun::Mark::FollowsCursor;
      run.anchor = run.cursor;
      run.message = "BLOCK FROM " + cellText(run.cursor) + ": GO TO ITS OTHER CORNER, THEN M";
      return;
    case GridRun::Mark::FollowsCursor:
      run.fixedBlock = *run.markedBlock();
      run.mark = GridRun::Mark::Fixed;
      run.message = "BLOCK " + blockText(run.fixedBlock) +
                    " MARKED: C COPY, X CUT, T MOVE TO THE CURSOR";
      return;
    case GridRun::Mark::Fixed:
      run.mark = GridRun::Mark::None;
      drawGrid(run);
      run.message = "BLOCK UNMARKED";
      return;
  }
}

// The block C, X and T work on: a block that follows the cursor stays where it is now.
std::optional<CellBlock> blockToWorkOn(GridRun& run) {
  const std::optional<CellBlock> block = run.markedBlock();
  if (!block) {
    refuse(run, "NO BLOCK MARKED: M MARKS ITS CORNERS");
    return std::nullopt;
  }
  run.fixedBlock = *block;
  run.mark = GridRun::Mark::Fixed;
  return block;
}

void copyBlock(GridRun& run) {
  const std::optional<CellBlock> block = blockToWorkOn(run);
  if (!block) return;
  run.copied = copyCells(run.program(), *block);
  run.message = "BLOCK " + blockText(*block) + " COPIED: V PASTES IT AT THE CURSOR";
}

void cutBlock(GridRun& run) {
  const std::optional<CellBlock> block = blockToWorkOn(run);
  if (!block) return;
  run.copied = copyCells(run.program(), *block);
  changeProgram(run, "BLOCK " + blockText(*block) + " CUT", Cells::StayPut,
                [&](RobotProgram& program) {
    blankCells(program, *block);
    return std::optional<EditRefusal>();
  });
}

void pasteBlock(GridRun& run) {
  if (!run.copied) return refuse(run, "NOTHING TO PASTE: C OR X COPIES A MARKED BLOCK");
  const GridCell at = run.cursor;
  changeProgram(run, "BLOCK PASTED AT " + cellText(at), Cells::StayPut,
                [&](RobotProgram& program) { return pasteCells(program, *run.copied, at); });
}

// The block stays marked where it then stands.
void moveBlock(GridRun& run) {
  const std::optional<CellBlock> block = blockToWorkOn(run);
  if (!block) return;
  const GridCell to = run.cursor;
  run.fixedBlock = CellBlock{to.x, to.y, to.x + block->right - block->left,
                             to.y + block->bottom - block->top};
  const bool moved = changeProgram(
      run, "BLOCK " + blockText(*block) + " MOVED TO " + cellText(to), Cells::StayPut,
      [&](RobotProgram& program) { return moveCells(program, *block, to); });
  if (moved) {
    run.jumpsFollowed.clear();
  } else {
    run.fixedBlock = *block;
  }
}

// The editor's commands beyond the keys of the grid itself, by key.
struct GridCommand {
  char32_t key;
  const char* help;
  void (*run)(GridRun&);
};
constexpr GridCommand GridCommands[] = {
    {U'U', "undo a change", undoChange},
    {U'R', "redo it", redoChange},
    {U'J', "follow the GOTO", followJump},
    {U'B', "back along the jumps", goBack},
    {U'I', "insert a row", insertRowHere},
    {U'D', "delete the row", deleteRowHere},
    {U'N', "insert a column", insertColumnHere},
    {U'K', "delete the column", deleteColumnHere},
    {U'M', "mark block corners", markBlock},
    {U'C', "copy the block", copyBlock},
    {U'X', "cut the block", cutBlock},
    {U'V', "paste at the cursor", pasteBlock},
    {U'T', "move the block here", moveBlock},
};

// Keypad cells of the panel: a digit and the keys that stand for it, 9 columns each.
constexpr std::size_t KeypadCellWidth = 9;

// The panel of the grid, from the grid's own key handling: each digit that moves the
// cursor stands where its step points on the keypad, with the keys that normalizedKey turns
// into it; then the keys that edit and return, and the editor's commands.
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
  for (const GridCommand& command : GridCommands) {
    panel.lines.push_back({keyNames([&](const KeyText& key) {
                             return normalizedKey(key) == KeyText(1, command.key);
                           }),
                           command.help});
  }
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

// The panel of the grid with, under its keys, what the cursor cell has to do with jumps:
// where its GOTO goes, and which cells jump to it, as many as fit a line each time.
KeyPanel panelForCell(const KeyPanel& keys, const RobotProgram& program, GridCell cell) {
  std::vector<std::string> remarks;
  if (const std::optional<GridCell> target = jumpTarget(program.at(cell.x, cell.y))) {
    remarks.push_back("jumps to " + cellText(*target));
  }
  const std::vector<GridCell> from = cellsJumpingTo(program, cell);
  for (std::size_t i = 0; i < from.size(); ++i) {
    const std::string item = cellText(from[i]) + (i + 1 < from.size() ? "," : "");
    if (i == 0) {
      remarks.push_back("jumped to from " + item);
    } else if (remarks.back().size() + 1 + item.size() <= static_cast<std::size_t>(KeyPanelWidth)) {
      remarks.back() += " " + item;
    } else {
      remarks.push_back("  " + item);
    }
  }
  if (remarks.empty()) return keys;
  KeyPanel panel = keys;
  panel.lines.push_back({"", ""});
  for (std::string& remark : remarks) panel.lines.push_back({"", std::move(remark)});
  return panel;
}

// A code placed by SPACE, typed or composed, is one step of the undo history.
void placeCode(GridRun& run) {
  Console& console = run.session.console;
  const Robot before = run.theRobot();
  const GridCell cell = run.cursor;
  InstructionCode code = 0;
  if (run.mode == EditMode::DirectInput) {
    code = askDirectCode(console);
    console.locate(DescriptionRow, 1);
    console.printText(std::string(PromptClearWidth, ' '), Then::Stay);
    run.program().at(cell.x, cell.y) = code;
  } else {
    code = composeInstruction(run.session, run.robot, cell.x, cell.y);
  }
  run.padNextRedraw = code <= 9;
  recordEdit(run.session.edits.of(run.robot), before, run.theRobot(),
             "CODE " + std::to_string(run.program().at(cell.x, cell.y)) + " PLACED AT " +
                 cellText(cell));
}

}  // namespace

void editProgram(Session& session) {
  Console& console = session.console;
  console.resetTextMode();
  const EditMode mode = askEditMode(console);
  GridRun run{session, mode, askRobotNumber(session, "FOR WHICH ROBOT"), GridCell{1, 1}};
  drawGrid(run);
  const KeyPanel keys = gridKeyPanel(mode);

  for (;;) {
    console.showKeys(panelForCell(keys, run.program(), run.cursor));
    printCell(session, run.robot, run.cursor.x, run.cursor.y, CursorColor, Then::Stay);
    if (run.padNextRedraw) {
      run.padNextRedraw = false;
      console.printText(" ", Then::Stay);
    }
    if (run.message) {
      drawMessage(console, *run.message);
      run.message.reset();
    } else {
      drawDescription(console, run.program().at(run.cursor.x, run.cursor.y));
    }

    const KeyText key = normalizedKey(console.waitKey());
    if (key.size() != 1) continue;
    const char32_t c = key[0];
    if (c >= U'0' && c <= U'9') {
      const CursorStep step = DigitSteps[c - U'0'];
      const GridCell to{run.cursor.x + step.dx, run.cursor.y + step.dy};
      // A move that would leave the grid in either coordinate does not happen at all.
      moveCursor(run, onGrid(to) ? to : run.cursor);
    } else if (c == EditKey) {
      placeCode(run);
    } else if (c == ReturnKey) {
      console.setColor(TextColor);
      return;
    } else {
      for (const GridCommand& command : GridCommands) {
        if (c == command.key) command.run(run);
      }
    }
  }
}
