// What the numbers in a program cell mean: the families of instruction codes and the
// one-line description the grid editor shows for the code under its cursor.
#pragma once

#include <string>

#include "workspace/workspace.h"

// How the editor shows a description: grey, light red for the self-destruct code, or
// blinking yellow with a beep for a number that names no instruction.
enum class DescriptionKind { Plain, Destruct, Unknown };

struct InstructionDescription {
  // Always exactly DescriptionWidth characters, padded with blanks.
  std::string text;
  DescriptionKind kind = DescriptionKind::Unknown;
};

constexpr int DescriptionWidth = 79;

// Describes any 16-bit value; values outside the code families are "UNKNOWN ".
InstructionDescription describeInstruction(InstructionCode code);

// The codes the editor writes into cells: 0 to this.
constexpr int HighestEditorCode = 270;

// The text of MOX.TXT, the code reference the grid screen names: every code from 0 to
// HighestEditorCode that names an instruction, family by family, each with its
// description as the grid shows it, and a note on the codes that name none. Lines end in
// CR LF, like every file of a workspace.
std::string codeReferenceText();
