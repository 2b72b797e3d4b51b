// Scenarios of keys that must not cost the user any work: Ctrl+C at a key wait, bytes that
// are no UTF-8 at the file-name prompt, and the terminal's input ending or flooding.
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

constexpr int MenuChoiceRow = 15;

std::vector<std::string> recordLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The .ZRV files in the folder.
std::vector<std::string> robotProgramFiles(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 4 && name.substr(name.size() - 4) == ".ZRV") names.push_back(name);
  }
  return names;
}

using KeysSafety = E2eTest;

// An edit in the grid editor, Ctrl+C at its key wait: the editor takes the next keys, and
// the quit saves the edit.
TEST_F(KeysSafety, CtrlCInTheGridEditorIsAKeyAndTheQuitSavesTheEdit) {
  writeWorkspace(1);
  EditorProcess& editor = startEditor();
  ASSERT_TRUE(editor.waitForRow(MenuChoiceRow, "CHOICE?"));
  editor.typeLine("4");
  ASSERT_TRUE(editor.waitForRow(18, "CHOICE?"));
  editor.typeLine("1");
  ASSERT_TRUE(editor.waitForRow(19, "FOR WHICH ROBOT?"));
  editor.typeLine("1");
  ASSERT_TRUE(editor.waitForText("PROGRAM OF ROBOT # 1"));
  editor.type(" ");
  ASSERT_TRUE(editor.waitForText("WHAT NEW NUMBER CODE DO YOU WISH PLACED HERE?"));
  editor.typeLine("7");
  ASSERT_TRUE(editor.waitUntil([&] { return editor.cell(6, 5).ch == U'7' && editor.cell(6, 5).blink; },
                               "7 under the cursor in cell (1, 1)"));

  editor.typeChar(U'c', Ctrl);
  editor.type("6");  // the cursor moves on to cell (2, 1), which holds 53
  ASSERT_TRUE(editor.waitUntil([&] { return editor.cell(6, 9).blink; }, "the cursor on (2, 1)"));
  EXPECT_EQ(editor.screenText().find("*Break*"), std::string::npos);
  EXPECT_FALSE(editor.exited());

  editor.type("q");
  ASSERT_TRUE(editor.waitForRow(MenuChoiceRow, "CHOICE?"));
  editor.typeLine("13");
  EXPECT_EQ(editor.waitForExit(), 0);
  const std::vector<std::string> lines = recordLines(readFile("ZARVDAT1.DAT"));
  ASSERT_EQ(lines.size(), 149U);
  EXPECT_EQ(lines[0], "7");
}

struct RawNameCase {
  const char* name;
  const char* bytes;
  const char* echo;      // the entry as the screen shows it
  const char* message;   // the first line of the refusal
};

class RawFileName : public E2eTest, public ::testing::WithParamInterface<RawNameCase> {};

// From an 8-bit terminal: the byte that is no UTF-8 stays in the name as one character
// above 127, which the name rule refuses, and no file of the shortened name appears.
TEST_P(RawFileName, SaveRefusesTheNameAndWritesNoFile) {
  const RawNameCase& c = GetParam();
  writeWorkspace(1);
  EditorProcess& editor = startEditor();
  ASSERT_TRUE(editor.waitForRow(MenuChoiceRow, "CHOICE?"));
  editor.typeLine("3");
  ASSERT_TRUE(editor.waitForRow(16, "FOR WHICH ROBOT?"));
  editor.typeLine("1");
  ASSERT_TRUE(editor.waitForRow(18, "(NO PUNCTUATION,8-LETTERS MAX):"));
  const int bellsBefore = editor.bells();
  editor.sendBytes(c.bytes);
  editor.press(Key::Enter);
  ASSERT_TRUE(editor.waitForRow(19, c.message));
  EXPECT_EQ(editor.row(18), std::string("(NO PUNCTUATION,8-LETTERS MAX):") + c.echo);
  EXPECT_GT(editor.bells(), bellsBefore);
  EXPECT_TRUE(robotProgramFiles(folder()).empty());

  editor.type("k");
  ASSERT_TRUE(editor.waitForRow(MenuChoiceRow, "CHOICE?"));
  editor.typeLine("13");
  EXPECT_EQ(editor.waitForExit(), 0);
  EXPECT_TRUE(robotProgramFiles(folder()).empty());
}

const RawNameCase RawNameCases[] = {
    {"LatinOneLetter", "caf\xE9", "caf\xEF\xBF\xBD", "CHARACTERS IN FILE NAME MUST BE"},
    {"LatinOneLetterAfterEight", "abcdefgh\xE9", "abcdefgh\xEF\xBF\xBD", "TOO LONG."},
};

INSTANTIATE_TEST_SUITE_P(Bytes, RawFileName, ::testing::ValuesIn(RawNameCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace e2e
