// Layout changes of a program: each is a map of where every cell's code goes and where
// every jump target now lies, applied in one place with the same refusals.
#include "editor/program_edits.h"

#include <algorithm>
#include <functional>

#include "codes/code_table.h"

namespace {

using CellMap = std::function<std::optional<GridCell>(GridCell)>;

// Every cell of the grid in turn, column by column, as the grid is drawn.
template <typename Visit>
void forEveryCell(Visit visit) {
  for (int x = 1; x <= ProgramColumns; ++x) {
    for (int y = 1; y <= ProgramRows; ++y) visit(GridCell{x, y});
  }
}

// The program with each code at place(cell) and each GOTO jumping to retarget(target).
// Refused when a code that is not BLANK has no place and keepEveryCode holds (said first,
// as the plainer reason), or when a GOTO that keeps its place has no target left.
std::optional<EditRefusal> relayout(RobotProgram& program, const CellMap& place,
                                    const CellMap& retarget, bool keepEveryCode) {
  // Holds the first refusal found; the later steps test it so that no other replaces it.
  std::optional<EditRefusal> refusal;
  if (keepEveryCode) {
    forEveryCell([&](GridCell cell) {
      if (!refusal && program.at(cell.x, cell.y) != 0 && !place(cell)) {
        refusal = EditRefusal{EditRefusal::Reason::PushedOffGrid, cell, cell};
      }
    });
  }
  // The new layout is built apart from the old one, because writing in place would overwrite codes
  // not yet read: moving row 3 down would destroy row 4 before its turn. Cells that receive no
  // code keep what a fresh program holds.
  RobotProgram changed{};
  forEveryCell([&](GridCell cell) {
    const std::optional<GridCell> to = place(cell);
    // A cell without a place is dropped here together with its code, so a GOTO that disappears is
    // never checked for a lost target.
    if (refusal || !to) return;
    InstructionCode code = program.at(cell.x, cell.y);
    if (const std::optional<GridCell> target = jumpTarget(code)) {
      // Targets are looked up in the old coordinates, whether or not the GOTO itself moves.
      const std::optional<GridCell> newTarget = retarget(*target);
      if (!newTarget) {
        refusal = EditRefusal{EditRefusal::Reason::TargetLost, cell, *target};
        return;
      }
      code = jumpCode(*newTarget);
    }
    changed.at(to->x, to->y) = code;
  });
  // The caller's program is replaced only as a whole; after a refusal it is untouched.
  if (!refusal) program = changed;
  return refusal;
}

std::optional<GridCell> checked(GridCell cell) {
  if (!onGrid(cell)) return std::nullopt;
  return cell;
}

// The first cell of the block, column by column, that would land off the grid when its
// top left cell goes to `to`.
std::optional<EditRefusal> landsOffGrid(const CellBlock& block, GridCell to) {
  // The whole block is tested before pasteCells or moveCells changes a cell, so neither stops
  // halfway.
  for (int x = block.left; x <= block.right; ++x) {
    for (int y = block.top; y <= block.bottom; ++y) {
      if (!onGrid(GridCell{x + to.x - block.left, y + to.y - block.top})) {
        return EditRefusal{EditRefusal::Reason::OutsideGrid, GridCell{x, y}, GridCell{x, y}};
      }
    }
  }
  return std::nullopt;
}

}  // namespace

CellBlock blockBetween(GridCell one, GridCell other) {
  // The corners may come in either order: (5, 2) and (3, 7) give left 3, top 2, right 5, bottom 7.
  return CellBlock{std::min(one.x, other.x), std::min(one.y, other.y), std::max(one.x, other.x),
                   std::max(one.y, other.y)};
}

bool blockContains(const CellBlock& block, GridCell cell) {
  return cell.x >= block.left && cell.x <= block.right && cell.y >= block.top &&
         cell.y <= block.bottom;
}

bool onGrid(GridCell cell) {
  return cell.x >= 1 && cell.x <= ProgramColumns && cell.y >= 1 && cell.y <= ProgramRows;
}

// Empty for a code below the GOTOs and for one whose digits name no cell, such as a row of 0.
std::optional<GridCell> jumpTarget(InstructionCode code) {
  if (code < firstCode(Instruction::Goto)) return std::nullopt;
  const int column = (code - JumpBase) / JumpColumnWeight;
  const GridCell target{column, code - JumpBase - JumpColumnWeight * column};
  return checked(target);
}

// The target must be on the grid, as nothing is checked here: row 10 would carry into the column,
// and (5, 10) would read back as column 6, row 0.
InstructionCode jumpCode(GridCell target) {
  return static_cast<InstructionCode>(JumpBase + JumpColumnWeight * target.x + target.y);
}

std::vector<GridCell> cellsJumpingTo(const RobotProgram& program, GridCell target) {
  std::vector<GridCell> cells;
  forEveryCell([&](GridCell cell) {
    // A code that is no jump gives an empty target, which equals no cell. A GOTO to its own cell
    // is listed too.
    if (jumpTarget(program.at(cell.x, cell.y)) == target) cells.push_back(cell);
  });
  return cells;
}

std::string cellText(GridCell cell) {
  return "(" + std::to_string(cell.x) + ", " + std::to_string(cell.y) + ")";
}

std::string refusalText(const EditRefusal& refusal) {
  switch (refusal.reason) {
    case EditRefusal::Reason::PushedOffGrid:
      return "REFUSED: CELL " + cellText(refusal.cell) + " WOULD BE PUSHED OFF THE GRID";
    case EditRefusal::Reason::TargetLost:
      return "REFUSED: THE GOTO AT " + cellText(refusal.cell) + " WOULD LOSE ITS TARGET " +
             cellText(refusal.target);
    case EditRefusal::Reason::OutsideGrid:
      break;
  }
  return "REFUSED: CELL " + cellText(refusal.cell) + " WOULD LAND OFF THE GRID";
}

// With y = 3, row 3 moves to row 4 and a GOTO to (5, 3) becomes one to (5, 4). Row 9 has no place
// left: a code there refuses the change, and so does a GOTO that aims at a blank cell of that row.
std::optional<EditRefusal> insertRow(RobotProgram& program, int y) {
  const CellMap down = [y](GridCell cell) {
    return checked(cell.y < y ? cell : GridCell{cell.x, cell.y + 1});
  };
  return relayout(program, down, down, true);
}

std::optional<EditRefusal> insertColumn(RobotProgram& program, int x) {
  const CellMap right = [x](GridCell cell) {
    return checked(cell.x < x ? cell : GridCell{cell.x + 1, cell.y});
  };
  return relayout(program, right, right, true);
}

// Codes in the deleted row are given up without a refusal, but a GOTO elsewhere that aims into
// that row refuses the change.
std::optional<EditRefusal> deleteRow(RobotProgram& program, int y) {
  const CellMap up = [y](GridCell cell) -> std::optional<GridCell> {
    if (cell.y == y) return std::nullopt;
    return cell.y < y ? cell : GridCell{cell.x, cell.y - 1};
  };
  return relayout(program, up, up, false);
}

std::optional<EditRefusal> deleteColumn(RobotProgram& program, int x) {
  const CellMap left = [x](GridCell cell) -> std::optional<GridCell> {
    if (cell.x == x) return std::nullopt;
    return cell.x < x ? cell : GridCell{cell.x - 1, cell.y};
  };
  return relayout(program, left, left, false);
}

// The codes are stored column by column, the order in which pasteCells reads them back. The block
// is kept with them because their GOTOs still name cells of the old position.
CopiedCells copyCells(const RobotProgram& program, const CellBlock& block) {
  CopiedCells copied{block, {}};
  for (int x = block.left; x <= block.right; ++x) {
    for (int y = block.top; y <= block.bottom; ++y) copied.codes.push_back(program.at(x, y));
  }
  return copied;
}

void blankCells(RobotProgram& program, const CellBlock& block) {
  for (int x = block.left; x <= block.right; ++x) {
    for (int y = block.top; y <= block.bottom; ++y) program.at(x, y) = 0;
  }
}

// A GOTO into the copied block is shifted with it, any other keeps its target. For a block (2, 2)
// to (3, 3) pasted at (5, 4), a GOTO to (3, 3) becomes one to (6, 5). GOTOs outside the pasted
// cells are not changed.
std::optional<EditRefusal> pasteCells(RobotProgram& program, const CopiedCells& copied,
                                      GridCell at) {
  const CellBlock& from = copied.from;
  if (std::optional<EditRefusal> refusal = landsOffGrid(from, at)) return refusal;
  const int dx = at.x - from.left;
  const int dy = at.y - from.top;
  std::size_t next = 0;
  for (int x = from.left; x <= from.right; ++x) {
    for (int y = from.top; y <= from.bottom; ++y) {
      InstructionCode code = copied.codes[next++];
      const std::optional<GridCell> target = jumpTarget(code);
      if (target && blockContains(from, *target)) {
        code = jumpCode(GridCell{target->x + dx, target->y + dy});
      }
      program.at(x + dx, y + dy) = code;
    }
  }
  return std::nullopt;
}

// Unlike a paste, this also redirects GOTOs elsewhere in the program that aim into the block. The
// cells it leaves receive no code unless the new position covers them.
std::optional<EditRefusal> moveCells(RobotProgram& program, const CellBlock& block, GridCell to) {
  if (std::optional<EditRefusal> refusal = landsOffGrid(block, to)) return refusal;
  const int dx = to.x - block.left;
  const int dy = to.y - block.top;
  const CellBlock covered{to.x, to.y, block.right + dx, block.bottom + dy};
  const CellMap follow = [&](GridCell cell) -> std::optional<GridCell> {
    // The block is tested before the covered cells because the two may overlap. Moving (2, 2) to
    // (3, 3) onto (3, 3) takes the code of (3, 3) to (4, 4); in the other order it would be
    // dropped.
    if (blockContains(block, cell)) return GridCell{cell.x + dx, cell.y + dy};
    if (blockContains(covered, cell)) return std::nullopt;
    return cell;
  };
  // A GOTO to a covered cell keeps its number and so reaches the code moved there. As each target
  // gets an answer, the move is refused only for landing off the grid.
  const CellMap retarget = [&](GridCell target) -> std::optional<GridCell> {
    if (blockContains(block, target)) return GridCell{target.x + dx, target.y + dy};
    return target;
  };
  return relayout(program, follow, retarget, false);
}
