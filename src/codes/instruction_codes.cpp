// The description built from the code table, and the code reference text built from both.
#include "codes/instruction_codes.h"

#include <array>
#include <string_view>
#include <vector>

#include "codes/code_table.h"
#include "console/text/number_text.h"

namespace {

// Indexed by the code's remainder modulo 4.
constexpr std::array<std::string_view, 4> DirectionSuffixes{"(L)", "(U)", "(R)", "(D)"};

// The ranges in the table do not overlap, so at most one family matches and the order of the rows
// does not affect the result. Codes in the gaps, such as 41 or 101 to 110, and negative codes give
// nullptr. The pointer refers to the constant table, so it stays valid.
const CodeFamily* familyOf(int code) {
  for (const CodeFamily& family : CodeFamilies) {
    if (code >= family.first && code <= family.last) return &family;
  }
  return nullptr;
}

}  // namespace

// The result starts as unknown and is replaced only once a code is fully recognised, so a code
// without a family and a jump to no real cell end up the same way.
InstructionDescription describeInstruction(InstructionCode code) {
  InstructionDescription description{"UNKNOWN ", DescriptionKind::Unknown};
  if (const CodeFamily* family = familyOf(code)) {
    switch (family->ending) {
      case Ending::None:
        description = {std::string(family->name), family->kind};
        break;
      case Ending::Direction:
        // Every direction family starts at a code with remainder 1, so its first code is (U) and
        // its fourth wraps to remainder 0, (L): ATTACK runs from 1 (U) to 4 (L). A new family must
        // keep this alignment. No family holds negative codes, so the index is never below 0.
        description = {std::string(family->name) + std::string(DirectionSuffixes[code % 4]),
                       family->kind};
        break;
      case Ending::Branch:
        description = {std::string(family->name) + (code % 2 == 0 ? "(Y=R)" : "(Y=D)"),
                       family->kind};
        break;
      case Ending::JumpTarget: {
        // A row of 0 names no cell, so 120, 130, ... stay unknown.
        const int column = (code - JumpBase) / JumpColumnWeight;
        // With the weight 10 and rows up to 9, each cell has its own code: 215 leaves 115, which
        // is column 11 and row 5.
        const int row = (code - JumpBase) - JumpColumnWeight * column;
        if (column >= 1 && column <= ProgramColumns && row >= 1 && row <= ProgramRows) {
          description = {std::string(family->name) + numberText(column) + "," +
                             numberText(row),
                         family->kind};
        }
        break;
      }
    }
  }
  // Unknown texts are padded too, so a shorter description overwrites all of a longer one drawn
  // before it.
  description.text.resize(DescriptionWidth, ' ');
  return description;
}

namespace {

constexpr int ReferenceWidth = 79;

std::string trimmedRight(std::string text) {
  // For a text of blanks alone the search gives npos, and adding 1 wraps it to 0, so everything is
  // erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string codeRange(int first, int last) {
  if (first == last) return std::to_string(first);
  if (last == first + 1) return std::to_string(first) + ", " + std::to_string(last);
  return std::to_string(first) + " to " + std::to_string(last);
}

// The words filled into lines of at most ReferenceWidth characters, each line after the
// first indented like the first.
void addWrapped(std::vector<std::string>& lines, std::string_view indent, std::string_view text) {
  std::string line(indent);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(start, end - start);
    // The first test keeps a word too long for any line from pushing out an empty line; such a
    // word stands unbroken on its own line. The 1 counts the blank before the word.
    if (line.size() > indent.size() && line.size() + 1 + word.size() > ReferenceWidth) {
      lines.push_back(line);
      line = indent;
    }
    if (line.size() > indent.size()) line += ' ';
    line += word;
    start = end + 1;
  }
  if (line.size() > indent.size()) lines.push_back(line);
}

// "41, 74 to 76, ..., 270 and above": the codes up to HighestEditorCode that name nothing.
std::string unknownCodesText() {
  std::vector<std::string> runs;
  for (int code = 0; code <= HighestEditorCode; ++code) {
    if (describeInstruction(static_cast<InstructionCode>(code)).kind != DescriptionKind::Unknown) {
      continue;
    }
    int last = code;
    // The limit is tested first, so the run never grows past HighestEditorCode.
    while (last < HighestEditorCode &&
           describeInstruction(static_cast<InstructionCode>(last + 1)).kind ==
               DescriptionKind::Unknown) {
      ++last;
    }
    runs.push_back(last == HighestEditorCode ? std::to_string(code) + " and above"
                                             : codeRange(code, last));
    // The loop's increment then continues behind the run, so no code is listed twice.
    code = last;
  }
  std::string text;
  for (std::size_t k = 0; k < runs.size(); ++k) text += (k == 0 ? "" : ", ") + runs[k];
  return text;
}

}  // namespace

// Each code's text comes from describeInstruction, so a change to the table reaches the grid and
// this reference together.
std::string codeReferenceText() {
  std::vector<std::string> lines;
  lines.push_back("MOX.TXT: THE INSTRUCTION CODES OF THE ROBOT PROGRAM EDITOR");
  lines.push_back("");
  addWrapped(lines, "",
             "Every cell of a robot's program grid (16 columns by 9 rows) holds one code, a "
             "whole number. Below is every code from 0 to " +
                 std::to_string(HighestEditorCode) +
                 " that names an instruction, family by family, with the text that the grid "
                 "editor shows for it on its description line.");
  lines.push_back("");
  lines.push_back("Where the program goes next:");
  lines.push_back("  (U) up, (R) right, (D) down, (L) left: the next cell, beside this one.");
  lines.push_back("  (Y=R): if yes, to the right; if no, down.");
  lines.push_back("  (Y=D): if yes, down; if no, to the right.");
  lines.push_back("  GOTO X, Y: to the cell in column X (1 to 16) and row Y (1 to 9); the code");
  lines.push_back("  is " + std::to_string(JumpBase) + " + " + std::to_string(JumpColumnWeight) +
                  " * X + Y.");
  for (const CodeFamily& family : CodeFamilies) {
    lines.push_back("");
    lines.push_back(trimmedRight(std::string(family.name)) + " (" +
                    codeRange(family.first, family.last) + ")");
    for (int code = family.first; code <= family.last; ++code) {
      const InstructionDescription description =
          describeInstruction(static_cast<InstructionCode>(code));
      // The GOTO range 111 to 269 includes codes with row 0, such as 120; skipping them leaves one
      // line for each of the 144 cells.
      if (description.kind == DescriptionKind::Unknown) continue;
      std::string number = std::to_string(code);
      // Right-aligns the number in six columns; a number of more than six digits would wrap the
      // unsigned subtraction.
      std::string line = std::string(6 - number.size(), ' ') + number + "  " +
                         trimmedRight(description.text);
      if (description.kind == DescriptionKind::Destruct) line += "   (shown in light red)";
      lines.push_back(line);
    }
  }
  lines.push_back("");
  lines.push_back("CODES THAT NAME NO INSTRUCTION");
  addWrapped(lines, "  ",
             unknownCodesText() +
                 ", and every negative number. The description line shows \"UNKNOWN\" for "
                 "them, blinking yellow, and the editor beeps. Such a code is kept, loaded "
                 "and saved as it is.");
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}
