// The program's layout changes: where a GOTO and the cell it jumps to stand after each
// insert and delete, the refusals that change nothing, and the blocks copied and moved
// with the jumps inside and into them.
#include "editor/program_edits.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using Reason = EditRefusal::Reason;
using Change = std::function<std::optional<EditRefusal>(RobotProgram&)>;

// Marks the cell a jump goes to, so that its content can be found after the change.
constexpr InstructionCode Marker = 99;

int nonBlankCells(const RobotProgram& program) {
  int count = 0;
  for (const auto& column : program.cells) {
    for (const InstructionCode code : column) count += code != 0 ? 1 : 0;
  }
  return count;
}

struct RetargetCase {
  const char* name;
  Change change;
  GridCell jump;
  GridCell target;
  // Where the GOTO and the marked target stand afterwards; unused when refused.
  GridCell jumpAfter;
  GridCell targetAfter;
  std::optional<EditRefusal> refusal;
};

Change insertingRow(int y) { return [y](RobotProgram& p) { return insertRow(p, y); }; }
Change deletingRow(int y) { return [y](RobotProgram& p) { return deleteRow(p, y); }; }
Change insertingColumn(int x) { return [x](RobotProgram& p) { return insertColumn(p, x); }; }
Change deletingColumn(int x) { return [x](RobotProgram& p) { return deleteColumn(p, x); }; }

TEST(ProgramEdits, EveryInsertAndDeleteKeepsTheJumpOnItsTarget) {
  const RetargetCase cases[] = {
      {"row inserted above the target", insertingRow(3), {1, 1}, {5, 5}, {1, 1}, {5, 6}, {}},
      {"row inserted at the target", insertingRow(5), {1, 1}, {5, 5}, {1, 1}, {5, 6}, {}},
      {"row inserted below the target", insertingRow(6), {1, 1}, {5, 5}, {1, 1}, {5, 5}, {}},
      {"row inserted above both", insertingRow(1), {1, 1}, {5, 5}, {1, 2}, {5, 6}, {}},
      {"row inserted under a jump upwards", insertingRow(3), {2, 7}, {2, 2}, {2, 8}, {2, 2}, {}},
      {"column inserted left of the target", insertingColumn(5), {1, 1}, {5, 5}, {1, 1}, {6, 5},
       {}},
      {"column inserted right of the target", insertingColumn(6), {1, 1}, {5, 5}, {1, 1},
       {5, 5}, {}},
      {"column inserted left of both", insertingColumn(1), {3, 1}, {9, 9}, {4, 1}, {10, 9}, {}},
      {"row deleted above the target", deletingRow(3), {1, 1}, {5, 5}, {1, 1}, {5, 4}, {}},
      {"row deleted below the target", deletingRow(6), {1, 1}, {5, 5}, {1, 1}, {5, 5}, {}},
      {"row deleted above both", deletingRow(1), {1, 2}, {5, 5}, {1, 1}, {5, 4}, {}},
      {"column deleted left of the target", deletingColumn(2), {1, 1}, {5, 5}, {1, 1}, {4, 5},
       {}},
      {"column deleted left of both", deletingColumn(1), {16, 1}, {3, 9}, {15, 1}, {2, 9}, {}},
      {"a jump to itself moves with itself", insertingRow(2), {4, 4}, {4, 4}, {4, 5}, {4, 5}, {}},
      {"the row of the target deleted", deletingRow(5), {1, 1}, {5, 5}, {}, {},
       EditRefusal{Reason::TargetLost, {1, 1}, {5, 5}}},
      {"the column of the target deleted", deletingColumn(5), {1, 1}, {5, 5}, {}, {},
       EditRefusal{Reason::TargetLost, {1, 1}, {5, 5}}},
      {"the target pushed off the bottom", insertingRow(3), {1, 1}, {4, 9}, {}, {},
       EditRefusal{Reason::PushedOffGrid, {4, 9}, {4, 9}}},
      {"the target pushed off the right", insertingColumn(3), {1, 1}, {16, 2}, {}, {},
       EditRefusal{Reason::PushedOffGrid, {16, 2}, {16, 2}}},
  };
  for (const RetargetCase& c : cases) {
    SCOPED_TRACE(c.name);
    RobotProgram program{};
    program.at(c.target.x, c.target.y) = Marker;
    program.at(c.jump.x, c.jump.y) = jumpCode(c.target);
    const RobotProgram before = program;
    const std::optional<EditRefusal> refusal = c.change(program);
    EXPECT_EQ(refusal, c.refusal);
    if (c.refusal) {
      EXPECT_EQ(program, before);
      continue;
    }
    EXPECT_EQ(jumpTarget(program.at(c.jumpAfter.x, c.jumpAfter.y)), c.targetAfter);
    if (c.targetAfter != c.jumpAfter) {
      EXPECT_EQ(program.at(c.targetAfter.x, c.targetAfter.y), Marker);
    }
    EXPECT_EQ(nonBlankCells(program), nonBlankCells(before));
  }
}

// A code pushed off is refused, and so is a BLANK that a GOTO jumps to; a deleted row
// takes its codes with it.
TEST(ProgramEdits, InsertsThatWouldPushACodeOffAreRefusedAndDeletesDropTheirCodes) {
  RobotProgram program{};
  program.at(1, 1) = jumpCode({4, 9});
  RobotProgram before = program;
  EXPECT_EQ(insertRow(program, 3), (EditRefusal{Reason::TargetLost, {1, 1}, {4, 9}}));
  EXPECT_EQ(program, before);

  program = RobotProgram{};
  program.at(7, 9) = 5;
  before = program;
  EXPECT_EQ(insertRow(program, 9), (EditRefusal{Reason::PushedOffGrid, {7, 9}, {7, 9}}));
  EXPECT_EQ(program, before);
  program.at(16, 4) = 1;
  before = program;
  EXPECT_EQ(insertColumn(program, 1), (EditRefusal{Reason::PushedOffGrid, {16, 4}, {16, 4}}));
  EXPECT_EQ(program, before);

  // Row 9 goes, and with it the GOTO standing in it: its target may go as well.
  program = RobotProgram{};
  program.at(2, 9) = jumpCode({2, 9});
  program.at(3, 9) = jumpCode({3, 1});
  program.at(1, 1) = 7;
  EXPECT_EQ(deleteRow(program, 9), std::nullopt);
  RobotProgram expected{};
  expected.at(1, 1) = 7;
  EXPECT_EQ(program, expected);
  // Inserting at the last row is allowed where row 9 is blank.
  EXPECT_EQ(insertRow(program, 9), std::nullopt);
  EXPECT_EQ(program, expected);
}

TEST(ProgramEdits, RefusalsNameTheirCell) {
  EXPECT_EQ(refusalText({Reason::PushedOffGrid, {5, 9}, {5, 9}}),
            "REFUSED: CELL (5, 9) WOULD BE PUSHED OFF THE GRID");
  EXPECT_EQ(refusalText({Reason::TargetLost, {1, 1}, {16, 5}}),
            "REFUSED: THE GOTO AT (1, 1) WOULD LOSE ITS TARGET (16, 5)");
  EXPECT_EQ(refusalText({Reason::OutsideGrid, {2, 1}, {2, 1}}),
            "REFUSED: CELL (2, 1) WOULD LAND OFF THE GRID");
}

TEST(ProgramEdits, JumpTargetsAreTheGotoCodesOnly) {
  EXPECT_EQ(jumpTarget(111), (GridCell{1, 1}));
  EXPECT_EQ(jumpTarget(269), (GridCell{16, 9}));
  EXPECT_EQ(jumpTarget(155), (GridCell{5, 5}));
  for (const InstructionCode code : {0, 100, 110, 120, 260, 270, 1234, -111}) {
    EXPECT_EQ(jumpTarget(code), std::nullopt) << code;
  }
  RobotProgram program{};
  program.at(7, 2) = jumpCode({4, 4});
  program.at(3, 4) = jumpCode({4, 4});
  program.at(1, 1) = jumpCode({4, 5});
  EXPECT_EQ(cellsJumpingTo(program, {4, 4}), (std::vector<GridCell>{{3, 4}, {7, 2}}));
  EXPECT_TRUE(cellsJumpingTo(program, {1, 1}).empty());
}

// A block (1, 1)-(2, 2) with a jump inside it, a jump out of it, and a jump into it from
// outside, at (8, 8).
RobotProgram blockProgram() {
  RobotProgram program{};
  program.at(1, 1) = jumpCode({2, 2});
  program.at(2, 1) = jumpCode({9, 9});
  program.at(1, 2) = 3;
  program.at(2, 2) = Marker;
  program.at(8, 8) = jumpCode({1, 2});
  return program;
}
constexpr CellBlock TheBlock{1, 1, 2, 2};

// The block's codes with its top left cell at `at`, its inner jump following it.
RobotProgram withTheBlockAt(RobotProgram program, GridCell at) {
  program.at(at.x, at.y) = jumpCode({at.x + 1, at.y + 1});
  program.at(at.x + 1, at.y) = jumpCode({9, 9});
  program.at(at.x, at.y + 1) = 3;
  program.at(at.x + 1, at.y + 1) = Marker;
  return program;
}

TEST(ProgramEdits, APasteTakesItsInnerJumpsAlongAndLeavesTheRest) {
  RobotProgram program = blockProgram();
  const CopiedCells copied = copyCells(program, TheBlock);
  EXPECT_EQ(pasteCells(program, copied, {4, 3}), std::nullopt);
  EXPECT_EQ(program, withTheBlockAt(blockProgram(), {4, 3}));

  // Pasted into another program, over its own codes.
  RobotProgram other{};
  other.at(16, 9) = 7;
  EXPECT_EQ(pasteCells(other, copied, {15, 8}), std::nullopt);
  EXPECT_EQ(other.at(16, 9), Marker);
  EXPECT_EQ(other.at(15, 8), jumpCode({16, 9}));
}

TEST(ProgramEdits, AMoveTakesEveryJumpIntoTheBlockAlong) {
  RobotProgram program = blockProgram();
  EXPECT_EQ(moveCells(program, TheBlock, {4, 3}), std::nullopt);
  RobotProgram outside{};
  outside.at(8, 8) = jumpCode({4, 4});
  EXPECT_EQ(program, withTheBlockAt(outside, {4, 3}));

  // Moved one column on, over itself: the column left behind is blank.
  program = blockProgram();
  EXPECT_EQ(moveCells(program, TheBlock, {2, 1}), std::nullopt);
  outside.at(8, 8) = jumpCode({2, 2});
  EXPECT_EQ(program, withTheBlockAt(outside, {2, 1}));
}

TEST(ProgramEdits, ABlockThatWouldLandOffTheGridIsRefused) {
  RobotProgram program = blockProgram();
  const RobotProgram before = program;
  const CopiedCells copied = copyCells(program, TheBlock);
  EXPECT_EQ(pasteCells(program, copied, {16, 5}),
            (EditRefusal{Reason::OutsideGrid, {2, 1}, {2, 1}}));
  EXPECT_EQ(pasteCells(program, copied, {3, 9}),
            (EditRefusal{Reason::OutsideGrid, {1, 2}, {1, 2}}));
  EXPECT_EQ(moveCells(program, TheBlock, {16, 9}),
            (EditRefusal{Reason::OutsideGrid, {1, 2}, {1, 2}}));
  EXPECT_EQ(program, before);

  blankCells(program, TheBlock);
  RobotProgram expected{};
  expected.at(8, 8) = jumpCode({1, 2});
  EXPECT_EQ(program, expected);
}

}  // namespace
