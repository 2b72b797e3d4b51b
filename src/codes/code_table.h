// The code table: every instruction, the run of codes its family takes, and how the last
// part of a code is read. The description line, the code reference and the composer's
// menus all take their codes from here.
#pragma once

#include <string_view>

#include "codes/instruction_codes.h"

// The instructions, one a family of codes.
enum class Instruction {
  Blank, Attack, Move, TurnLeft, TurnRight, RandomTurn, Connector, RandomSpin,
  OverburnOn, OverburnOff, ToggleOverburn,
  IfOverburnOn, IfArmorAt5, IfArmorAt10, IfArmorAt25, IfArmorAt50,
  IfEnemyHere, IfEnemyThereFront, IfEnemyThereLeft, IfEnemyThereRight,
  IfObstacleFront, IfObstacleLeft, IfObstacleRight,
  IfFriendHere, IfFriendThereFront, IfFriendThereLeft, IfFriendThereRight,
  SideslipLeft, SideslipRight, Destruct, RandomRightOrDown,
  Goto,  // the last
};

// What a family appends to its name text.
enum class Ending {
  None,
  Direction,   // the remainder modulo 4 picks (U), (R), (D) or (L)
  Branch,      // even codes branch yes-right, odd codes yes-down
  JumpTarget,  // the code is JumpBase + JumpColumnWeight * column + row of the target cell
};

// A jump's code: JumpBase + JumpColumnWeight * column + row.
constexpr int JumpBase = 100;
constexpr int JumpColumnWeight = 10;

struct CodeFamily {
  Instruction instruction;
  int first;
  int last;
  std::string_view name;
  Ending ending;
  DescriptionKind kind;
};

namespace code_table {
using enum Instruction;
constexpr auto Plain = DescriptionKind::Plain;

constexpr CodeFamily CodeFamilies[] = {
    {Blank, 0, 0, "BLANK ", Ending::None, Plain},
    {Attack, 1, 4, "ATTACK ", Ending::Direction, Plain},
    {Move, 5, 8, "MOVE ", Ending::Direction, Plain},
    {TurnLeft, 9, 12, "TURN LEFT ", Ending::Direction, Plain},
    {TurnRight, 13, 16, "TURN RIGHT ", Ending::Direction, Plain},
    {RandomTurn, 17, 20, "RANDOM TURN ", Ending::Direction, Plain},
    {Connector, 21, 24, "CONNECTOR ", Ending::Direction, Plain},
    {RandomSpin, 25, 28, "RANDOM SPIN ", Ending::Direction, Plain},
    {OverburnOn, 29, 32, "OVERBURN ON ", Ending::Direction, Plain},
    {OverburnOff, 33, 36, "OVERBURN OFF ", Ending::Direction, Plain},
    {ToggleOverburn, 37, 40, "TOGGLE OVERBURN ", Ending::Direction, Plain},
    {IfOverburnOn, 42, 43, "IF: OVERBURN ON ", Ending::Branch, Plain},
    {IfArmorAt5, 44, 45, "IF: ARMOR<=5% ", Ending::Branch, Plain},
    {IfArmorAt10, 46, 47, "IF: ARMOR<=10% ", Ending::Branch, Plain},
    {IfArmorAt25, 48, 49, "IF: ARMOR<=25% ", Ending::Branch, Plain},
    {IfArmorAt50, 50, 51, "IF: ARMOR<=50% ", Ending::Branch, Plain},
    {IfEnemyHere, 52, 53, "IF: ENEMY HERE ", Ending::Branch, Plain},
    {IfEnemyThereFront, 54, 55, "IF: ENEMY THERE 'F' ", Ending::Branch, Plain},
    {IfEnemyThereLeft, 56, 57, "IF: ENEMY THERE 'L' ", Ending::Branch, Plain},
    {IfEnemyThereRight, 58, 59, "IF: ENEMY THERE 'R' ", Ending::Branch, Plain},
    {IfObstacleFront, 60, 61, "IF: OBSTACLE 'F' ", Ending::Branch, Plain},
    {IfObstacleLeft, 62, 63, "IF: OBSTACLE 'L' ", Ending::Branch, Plain},
    {IfObstacleRight, 64, 65, "IF: OBSTACLE 'R' ", Ending::Branch, Plain},
    {IfFriendHere, 66, 67, "IF: FRIEND HERE ", Ending::Branch, Plain},
    {IfFriendThereFront, 68, 69, "IF: FRIEND THERE 'F' ", Ending::Branch, Plain},
    {IfFriendThereLeft, 70, 71, "IF: FRIEND THERE 'L' ", Ending::Branch, Plain},
    {IfFriendThereRight, 72, 73, "IF: FRIEND THERE 'R' ", Ending::Branch, Plain},
    {SideslipLeft, 77, 80, "SIDESLIP 'L' ", Ending::Direction, Plain},
    {SideslipRight, 81, 84, "SIDESLIP 'R' ", Ending::Direction, Plain},
    {Destruct, 99, 99, "DESTRUCT ", Ending::None, DescriptionKind::Destruct},
    {RandomRightOrDown, 100, 100, "RANDOM (R/D)", Ending::None, Plain},
    {Goto, JumpBase + JumpColumnWeight + 1,
     JumpBase + JumpColumnWeight * ProgramColumns + ProgramRows, "GOTO ", Ending::JumpTarget, Plain},
};
}  // namespace code_table

using code_table::CodeFamilies;

// The first code of the instruction's family: (U) of a direction, (Y=R) of a branch.
// A jump has none of its own: its code is summed from JumpBase.
constexpr int firstCode(Instruction instruction) {
  for (const CodeFamily& family : CodeFamilies) {
    if (family.instruction == instruction) return family.first;
  }
  return -1;
}

// Every instruction has its row in the table.
constexpr bool everyInstructionHasCodes() {
  for (int k = 0; k <= static_cast<int>(Instruction::Goto); ++k) {
    if (firstCode(static_cast<Instruction>(k)) < 0) return false;
  }
  return true;
}
static_assert(everyInstructionHasCodes());
