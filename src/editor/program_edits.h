// The changes of a program's layout that keep its jumps right: a row or a column inserted
// or deleted, a block of cells copied, blanked, pasted or moved, with every GOTO whose
// target moves changed to the target's new place. A change that would lose a code or a
// jump's target is refused and changes nothing. Pure functions over the program.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "workspace/workspace.h"

// A cell of the grid: column x 1 to 16, row y 1 to 9.
struct GridCell {
  int x = 1;
  int y = 1;
  bool operator==(const GridCell&) const = default;
};

// The cells from (left, top) to (right, bottom), both corners included.
struct CellBlock {
  int left = 1;
  int top = 1;
  int right = 1;
  int bottom = 1;
  bool operator==(const CellBlock&) const = default;
};

// The block with the two cells as opposite corners, in either order.
CellBlock blockBetween(GridCell one, GridCell other);
bool blockContains(const CellBlock& block, GridCell cell);
bool onGrid(GridCell cell);

// The cell a GOTO code jumps to; none for any other code.
std::optional<GridCell> jumpTarget(InstructionCode code);
InstructionCode jumpCode(GridCell target);
// The cells whose GOTO jumps to target, column by column from the left.
std::vector<GridCell> cellsJumpingTo(const RobotProgram& program, GridCell target);

// Why a change was refused, and the cell it names: the code that would fall off the grid,
// or the GOTO that would lose its target (then target is that target).
struct EditRefusal {
  enum class Reason { PushedOffGrid, TargetLost, OutsideGrid } reason;
  GridCell cell;
  GridCell target;
  bool operator==(const EditRefusal&) const = default;
};

// The line the editor shows for a refusal: "REFUSED: CELL (5, 9) WOULD FALL OFF THE GRID".
std::string refusalText(const EditRefusal& refusal);

// Row y or column x opens as blanks, the rows below (the columns right of it) move one on.
// Refused when a code other than BLANK would be pushed off the grid, or a GOTO would lose
// its target that way.
std::optional<EditRefusal> insertRow(RobotProgram& program, int y);
std::optional<EditRefusal> insertColumn(RobotProgram& program, int x);
// Row y or column x goes, the rest closes up, and a blank row (column) comes in at the end.
// Refused when a GOTO outside it jumps into it.
std::optional<EditRefusal> deleteRow(RobotProgram& program, int y);
std::optional<EditRefusal> deleteColumn(RobotProgram& program, int x);

// The codes of a block, column by column, and the block they came from.
struct CopiedCells {
  CellBlock from;
  std::vector<InstructionCode> codes;
};
CopiedCells copyCells(const RobotProgram& program, const CellBlock& block);
// Every cell of the block becomes BLANK.
void blankCells(RobotProgram& program, const CellBlock& block);
// The copied codes with their top left cell at `at`; a GOTO that jumped inside the copied
// block jumps to the same cell of the copy, the others keep their targets. Refused when a
// cell would land off the grid.
std::optional<EditRefusal> pasteCells(RobotProgram& program, const CopiedCells& copied,
                                      GridCell at);
// The block with its top left cell at `to`; the cells it leaves become BLANK and those it
// covers are overwritten. Every GOTO that jumped into the block, in it or outside it,
// jumps to the same cell in its new place. Refused when a cell would land off the grid.
std::optional<EditRefusal> moveCells(RobotProgram& program, const CellBlock& block, GridCell to);

// "(3, 4)".
std::string cellText(GridCell cell);
