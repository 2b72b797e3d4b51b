// The code families as one table and the description built from it.
#include "editor/instruction_codes.h"

#include <array>
#include <string_view>

#include "console/console.h"

namespace {

// What a family appends to its name text.
enum class Ending {
  None,
  Direction,   // the remainder modulo 4 picks (U), (R), (D) or (L)
  Branch,      // even codes branch yes-right, odd codes yes-down
  JumpTarget,  // the code is 100 + 10 * column + row of the target cell
};

// Both ends of the range are included. Where a suffix follows, the name ends in its own blank, so
// describeInstruction joins the two parts without adding one.
struct CodeFamily {
  int first;
  int last;
  std::string_view name;
  Ending ending;
  // Handed on unchanged with the description; the grid editor picks the text colour by it.
  DescriptionKind kind;
};

constexpr auto Plain = DescriptionKind::Plain;

// The ranges do not overlap, so their order does not affect which one is found, and a code in a
// gap, such as 41 or 74 to 76, belongs to no family. Each Direction range starts at a code with
// remainder 1 modulo 4 and so runs (U), (R), (D), (L): MOVE is 5 (U) to 8 (L). A range starting
// elsewhere would get its suffixes in another order.
constexpr CodeFamily CodeFamilies[] = {
    {0, 0, "BLANK ", Ending::None, Plain},
    {1, 4, "ATTACK ", Ending::Direction, Plain},
    {5, 8, "MOVE ", Ending::Direction, Plain},
    {9, 12, "TURN LEFT ", Ending::Direction, Plain},
    {13, 16, "TURN RIGHT ", Ending::Direction, Plain},
    {17, 20, "RANDOM TURN ", Ending::Direction, Plain},
    {21, 24, "CONNECTOR ", Ending::Direction, Plain},
    {25, 28, "RANDOM SPIN ", Ending::Direction, Plain},
    {29, 32, "OVERBURN ON ", Ending::Direction, Plain},
    {33, 36, "OVERBURN OFF ", Ending::Direction, Plain},
    {37, 40, "TOGGLE OVERBURN ", Ending::Direction, Plain},
    {42, 43, "IF: OVERBURN ON ", Ending::Branch, Plain},
    {44, 45, "IF: ARMOR<=5% ", Ending::Branch, Plain},
    {46, 47, "IF: ARMOR<=10% ", Ending::Branch, Plain},
    {48, 49, "IF: ARMOR<=25% ", Ending::Branch, Plain},
    {50, 51, "IF: ARMOR<=50% ", Ending::Branch, Plain},
    {52, 53, "IF: ENEMY HERE ", Ending::Branch, Plain},
    {54, 55, "IF: ENEMY THERE 'F' ", Ending::Branch, Plain},
    {56, 57, "IF: ENEMY THERE 'L' ", Ending::Branch, Plain},
    {58, 59, "IF: ENEMY THERE 'R' ", Ending::Branch, Plain},
    {60, 61, "IF: OBSTACLE 'F' ", Ending::Branch, Plain},
    {62, 63, "IF: OBSTACLE 'L' ", Ending::Branch, Plain},
    {64, 65, "IF: OBSTACLE 'R' ", Ending::Branch, Plain},
    {66, 67, "IF: FRIEND HERE ", Ending::Branch, Plain},
    {68, 69, "IF: FRIEND THERE 'F' ", Ending::Branch, Plain},
    {70, 71, "IF: FRIEND THERE 'L' ", Ending::Branch, Plain},
    {72, 73, "IF: FRIEND THERE 'R' ", Ending::Branch, Plain},
    {77, 80, "SIDESLIP 'L' ", Ending::Direction, Plain},
    {81, 84, "SIDESLIP 'R' ", Ending::Direction, Plain},
    {99, 99, "DESTRUCT ", Ending::None, DescriptionKind::Destruct},
    {100, 100, "RANDOM (R/D)", Ending::None, Plain},
    {111, 269, "GOTO ", Ending::JumpTarget, Plain},
};

// Indexed by the code's remainder modulo 4.
constexpr std::array<std::string_view, 4> DirectionSuffixes{"(L)", "(U)", "(R)", "(D)"};

// The result points into the constant table and so stays valid; it is null for a code in a gap or
// beyond the last range.
const CodeFamily* familyOf(int code) {
  for (const CodeFamily& family : CodeFamilies) {
    if (code >= family.first && code <= family.last) return &family;
  }
  return nullptr;
}

}  // namespace

InstructionDescription describeInstruction(InstructionCode code) {
  // This answer stands unless a case below replaces it, which covers both a code without a family
  // and a GOTO whose digits name no cell.
  InstructionDescription description{"UNKNOWN ", DescriptionKind::Unknown};
  if (const CodeFamily* family = familyOf(code)) {
    switch (family->ending) {
      case Ending::None:
        description = {std::string(family->name), family->kind};
        break;
      case Ending::Direction:
        description = {std::string(family->name) + std::string(DirectionSuffixes[code % 4]),
                       family->kind};
        break;
      case Ending::Branch:
        description = {std::string(family->name) + (code % 2 == 0 ? "(Y=R)" : "(Y=D)"),
                       family->kind};
        break;
      case Ending::JumpTarget: {
        // A row of 0 names no cell, so 120, 130, ... stay unknown.
        const int column = (code - 100) / 10;
        // The division has dropped the last digit, which is the row: 253 leaves 153, so column 15
        // and row 3. Columns may have two digits, rows only one.
        const int row = (code - 100) - 10 * column;
        if (column >= 1 && column <= ProgramColumns && row >= 1 && row <= ProgramRows) {
          description = {std::string(family->name) + Console::numberText(column) + "," +
                             Console::numberText(row),
                         family->kind};
        }
        break;
      }
    }
  }
  // The editor prints each description over the last one on the same screen row, so the blanks
  // wipe what a longer text left there. A text longer than the width would be cut.
  description.text.resize(DescriptionWidth, ' ');
  return description;
}
