// The description of every code: the families' ends, their suffixes, the unknown gaps and
// the fixed width of the line.
#include "codes/instruction_codes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks describeInstruction in three passes: a table of codes with their texts written out by
// hand, a list of codes that must be unknown, and a sweep over the whole 16-bit range. Each row of
// the table gives its text without the full padding, and padded brings it to the fixed width
// before the comparison. The sweep takes its answer from isNamedCode, which states the named
// ranges apart from the table, so a code that the table skips is still checked for its kind and
// width.
struct DescriptionCase {
  int code;
  const char* text;  // before the padding blanks
  DescriptionKind kind;
};

constexpr auto Plain = DescriptionKind::Plain;

// The first and last code of every family, and the suffixes in between.
constexpr DescriptionCase NamedCodes[] = {
    {0, "BLANK ", Plain},
    {1, "ATTACK (U)", Plain},
    {2, "ATTACK (R)", Plain},
    {3, "ATTACK (D)", Plain},
    {4, "ATTACK (L)", Plain},
    {5, "MOVE (U)", Plain},
    {8, "MOVE (L)", Plain},
    {9, "TURN LEFT (U)", Plain},
    {12, "TURN LEFT (L)", Plain},
    {13, "TURN RIGHT (U)", Plain},
    {16, "TURN RIGHT (L)", Plain},
    {17, "RANDOM TURN (U)", Plain},
    {20, "RANDOM TURN (L)", Plain},
    {21, "CONNECTOR (U)", Plain},
    {24, "CONNECTOR (L)", Plain},
    {25, "RANDOM SPIN (U)", Plain},
    {28, "RANDOM SPIN (L)", Plain},
    {29, "OVERBURN ON (U)", Plain},
    {32, "OVERBURN ON (L)", Plain},
    {33, "OVERBURN OFF (U)", Plain},
    {36, "OVERBURN OFF (L)", Plain},
    {37, "TOGGLE OVERBURN (U)", Plain},
    {38, "TOGGLE OVERBURN (R)", Plain},
    {39, "TOGGLE OVERBURN (D)", Plain},
    {40, "TOGGLE OVERBURN (L)", Plain},
    {42, "IF: OVERBURN ON (Y=R)", Plain},
    {43, "IF: OVERBURN ON (Y=D)", Plain},
    {44, "IF: ARMOR<=5% (Y=R)", Plain},
    {45, "IF: ARMOR<=5% (Y=D)", Plain},
    {46, "IF: ARMOR<=10% (Y=R)", Plain},
    {47, "IF: ARMOR<=10% (Y=D)", Plain},
    {48, "IF: ARMOR<=25% (Y=R)", Plain},
    {49, "IF: ARMOR<=25% (Y=D)", Plain},
    {50, "IF: ARMOR<=50% (Y=R)", Plain},
    {51, "IF: ARMOR<=50% (Y=D)", Plain},
    {52, "IF: ENEMY HERE (Y=R)", Plain},
    {53, "IF: ENEMY HERE (Y=D)", Plain},
    {54, "IF: ENEMY THERE 'F' (Y=R)", Plain},
    {55, "IF: ENEMY THERE 'F' (Y=D)", Plain},
    {56, "IF: ENEMY THERE 'L' (Y=R)", Plain},
    {57, "IF: ENEMY THERE 'L' (Y=D)", Plain},
    {58, "IF: ENEMY THERE 'R' (Y=R)", Plain},
    {59, "IF: ENEMY THERE 'R' (Y=D)", Plain},
    {60, "IF: OBSTACLE 'F' (Y=R)", Plain},
    {61, "IF: OBSTACLE 'F' (Y=D)", Plain},
    {62, "IF: OBSTACLE 'L' (Y=R)", Plain},
    {63, "IF: OBSTACLE 'L' (Y=D)", Plain},
    {64, "IF: OBSTACLE 'R' (Y=R)", Plain},
    {65, "IF: OBSTACLE 'R' (Y=D)", Plain},
    {66, "IF: FRIEND HERE (Y=R)", Plain},
    {67, "IF: FRIEND HERE (Y=D)", Plain},
    {68, "IF: FRIEND THERE 'F' (Y=R)", Plain},
    {69, "IF: FRIEND THERE 'F' (Y=D)", Plain},
    {70, "IF: FRIEND THERE 'L' (Y=R)", Plain},
    {71, "IF: FRIEND THERE 'L' (Y=D)", Plain},
    {72, "IF: FRIEND THERE 'R' (Y=R)", Plain},
    {73, "IF: FRIEND THERE 'R' (Y=D)", Plain},
    {77, "SIDESLIP 'L' (U)", Plain},
    {80, "SIDESLIP 'L' (L)", Plain},
    {81, "SIDESLIP 'R' (U)", Plain},
    {84, "SIDESLIP 'R' (L)", Plain},
    {99, "DESTRUCT ", DescriptionKind::Destruct},
    {100, "RANDOM (R/D)", Plain},
    {111, "GOTO  1, 1", Plain},
    {119, "GOTO  1, 9", Plain},
    {121, "GOTO  2, 1", Plain},
    {126, "GOTO  2, 6", Plain},
    {199, "GOTO  9, 9", Plain},
    {201, "GOTO  10, 1", Plain},
    {261, "GOTO  16, 1", Plain},
    {269, "GOTO  16, 9", Plain},
};

// The gaps between the families, the jumps to row 0, and values the editor never writes.
constexpr int UnknownCodes[] = {41,  74,  75,  76,  85,  98,  101, 110,   120,   130,  190,
                                200, 260, 270, 271, 999, -1,  -40, -111, -32768, 32767};

// Fills the text with blanks to 79 characters. A row that already ends in a blank, such as "BLANK
// ", gives the same line as it would without it.
std::string padded(const char* text) {
  std::string line = text;
  line.resize(79, ' ');
  return line;
}

TEST(DescribeInstruction, NamesEveryFamilyFromItsFirstToItsLastCode) {
  for (const DescriptionCase& c : NamedCodes) {
    const InstructionDescription d = describeInstruction(static_cast<InstructionCode>(c.code));
    EXPECT_EQ(d.text, padded(c.text)) << "code " << c.code;
    EXPECT_EQ(d.kind, c.kind) << "code " << c.code;
  }
}

TEST(DescribeInstruction, CallsTheGapsAndTheOutsideUnknown) {
  for (const int code : UnknownCodes) {
    const InstructionDescription d = describeInstruction(static_cast<InstructionCode>(code));
    EXPECT_EQ(d.text, padded("UNKNOWN ")) << "code " << code;
    EXPECT_EQ(d.kind, DescriptionKind::Unknown) << "code " << code;
  }
}

// An independent statement of which codes are named, checked over the whole 16-bit range,
// with the fixed width of every line.
bool isNamedCode(int code) {
  // Ten families of four directions in the order U, R, D, L follow BLANK: 1 to 4 are ATTACK, 37 to
  // 40 TOGGLE OVERBURN.
  if (code >= 0 && code <= 40) return true;
  // Sixteen conditions with two codes each, the even one for Y=R and the odd one for Y=D: 42 and
  // 43 both ask for OVERBURN ON.
  if (code >= 42 && code <= 73) return true;
  if (code >= 77 && code <= 84) return true;
  if (code == 99 || code == 100) return true;
  // A jump's code is 100 plus ten times its first number plus its second: 126 is GOTO 2, 6 and 269
  // is GOTO 16, 9. The second number runs from 1 to 9, so codes ending in 0, such as 120 or 200,
  // name nothing.
  return code >= 111 && code <= 269 && code % 10 != 0;
}

TEST(DescribeInstruction, EverySixteenBitValueGivesSeventyNineCharacters) {
  // The counter is an int, wider than the values tested, so that it can step past 32767 and end
  // the loop.
  for (int code = -32768; code <= 32767; ++code) {
    const InstructionDescription d = describeInstruction(static_cast<InstructionCode>(code));
    // ASSERT ends the test at the first wrong code; with EXPECT, one mistake in the width could
    // print a message for each of the 65536 values.
    ASSERT_EQ(d.text.size(), 79u) << "code " << code;
    // Comparing the two truth values checks both directions at once: a named code reported as
    // unknown fails, and so does a gap that is given a description.
    ASSERT_EQ(d.kind == DescriptionKind::Unknown, !isNamedCode(code)) << "code " << code;
    if (d.kind == DescriptionKind::Unknown) {
      ASSERT_EQ(d.text, padded("UNKNOWN ")) << "code " << code;
    }
    // Holds in both directions too: 99 must have this kind, and no other value may.
    ASSERT_EQ(d.kind == DescriptionKind::Destruct, code == 99) << "code " << code;
  }
}

}  // namespace
