// The code reference MOX.TXT: every code the editor writes that names an instruction has
// its line with the grid's own description, the others are named as unknown, and the text
// is plain ASCII in CR LF lines that fit the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codes/instruction_codes.h"

namespace {

// Holds the text of codeReferenceText against describeInstruction and against lines written out by
// hand. referenceLines cuts it at each CR LF and drops the ending; a tail without one is reported
// as a failure and left out, and the lines found so far are still returned. The tests of codes,
// headings and line widths work on those lines, while the test of the unknown codes searches the
// raw text, because its paragraph runs over several lines.
std::vector<std::string> referenceLines() {
  const std::string text = codeReferenceText();
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "the text does not end in CR LF";
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// Builds the start of a code's line: the description loses its padding blanks and the number is
// set right-aligned in six columns, so 42 gives four blanks, "42" and two blanks before the text.
// The number may have at most six characters, as the subtraction is unsigned.
std::string codeLine(int code, std::string description) {
  description.erase(description.find_last_not_of(' ') + 1);
  std::string number = std::to_string(code);
  return std::string(6 - number.size(), ' ') + number + "  " + description;
}

TEST(CodeReference, ListsEveryKnownCodeOnceWithItsDescriptionAndNoUnknownOne) {
  const std::vector<std::string> lines = referenceLines();
  for (int code = 0; code <= HighestEditorCode; ++code) {
    const InstructionDescription description =
        describeInstruction(static_cast<InstructionCode>(code));
    const std::string expected = codeLine(code, description.text);
    const auto matching = std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
      // Compares only the start, because a line may go on after the description, as that of code
      // 99 does with its remark on the colour.
      return line.starts_with(expected);
    });
    EXPECT_EQ(matching, description.kind == DescriptionKind::Unknown ? 0 : 1) << code;
  }
}

TEST(CodeReference, EachFamilyHeadingIsFollowedByItsFirstCode) {
  const std::vector<std::string> lines = referenceLines();
  const struct {
    const char* heading;
    const char* firstLine;
  } families[] = {
      {"BLANK (0)", "     0  BLANK"},
      {"ATTACK (1 to 4)", "     1  ATTACK (U)"},
      {"IF: OVERBURN ON (42, 43)", "    42  IF: OVERBURN ON (Y=R)"},
      {"SIDESLIP 'R' (81 to 84)", "    81  SIDESLIP 'R' (U)"},
      {"DESTRUCT (99)", "    99  DESTRUCT   (shown in light red)"},
      {"GOTO (111 to 269)", "   111  GOTO  1, 1"},
  };
  for (const auto& family : families) {
    const auto heading = std::find(lines.begin(), lines.end(), family.heading);
    ASSERT_NE(heading, lines.end()) << family.heading;
    ASSERT_NE(heading + 1, lines.end());
    EXPECT_EQ(*(heading + 1), family.firstLine);
  }
}

TEST(CodeReference, NamesTheUnknownCodesAndHowTheyShow) {
  std::string text = codeReferenceText();
  const std::size_t at = text.find("CODES THAT NAME NO INSTRUCTION");
  ASSERT_NE(at, std::string::npos);
  // The paragraph as one line, to read across its line breaks.
  std::string note = text.substr(at);
  std::replace(note.begin(), note.end(), '\r', ' ');
  std::replace(note.begin(), note.end(), '\n', ' ');
  // Shrinks each run of blanks to one, so that a CR LF and any indent after it read as a single
  // blank between words.
  note.erase(std::unique(note.begin(), note.end(),
                         [](char a, char b) { return a == ' ' && b == ' '; }),
             note.end());
  // The leading blank makes 41 match as a whole number, not as the end of a longer one.
  EXPECT_NE(note.find(" 41, 74 to 76, 85 to 98, 101 to 110, 120, 130, 140,"), std::string::npos)
      << note;
  EXPECT_NE(note.find(" 250, 260, 270 and above, and every negative number."), std::string::npos)
      << note;
  EXPECT_NE(note.find("UNKNOWN"), std::string::npos);
}

TEST(CodeReference, IsPlainAsciiInLinesThatFitTheScreen) {
  const std::string text = codeReferenceText();
  for (const std::string& line : referenceLines()) {
    EXPECT_LE(line.size(), 79u) << line;
    EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char c) { return c >= ' ' && c <= '~'; }))
        << line;
  }
  // Counts over the whole text, so a stray CR or LF shows even in a tail that referenceLines left
  // out.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), std::count(text.begin(), text.end(), '\r'));
}

}  // namespace
