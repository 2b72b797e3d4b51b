// Ctrl+C at a key wait is the key with character 3: every screen that waits for a key goes
// on with the session, and a quit afterwards saves what was edited. Only a typed entry
// takes Ctrl+C as a break.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "console/terminal/console.h"
#include "menu/main_menu.h"
#include "program_bytes.h"
#include "scripted_terminal.h"
#include "support/no_versions.h"
#include "temp_folder.h"

namespace {

constexpr int RecordLines = 149;
constexpr int ChassisLine = 146;  // 144 codes, explosives, then the chassis type

std::vector<std::string> recordValues(const std::string& text) {
  std::vector<std::string> values;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    values.push_back(line);
  }
  return values;
}

struct WaitCase {
  const char* name;
  // From the menu to the wait, Ctrl+C there, and on to the menu again.
  std::string keys;
  // A line of ZARVDAT1.DAT after the quit (1-based) and the value it must hold.
  int line;
  const char* value;
  // .ZRV files in the folder, so a DIR /P listing fills more than one page.
  int robotFiles = 0;
};

const WaitCase WaitCases[] = {
    {"GridEditorKeyLoop", "4\r1\r1\r\x03 7\r\x03Q", 1, "7"},
    {"ComposerDigitMenus", "4\r2\r1\r \x03" "3\x03" "2\x03" "4Q", 1, "24"},
    {"HardwareEditor", "5\r1\r\x03+Q", ChassisLine, "5"},
    {"ProgramViewPressAnyKey", "12\r1\r\x03", 1, "4"},
    {"FileListingPressAnyKey", "11\r\x03", 1, "4"},
    {"EndOfRobotFileListing", "8\r\x03", 1, "4"},
    {"EndOfBareFileListing", "9\r\x03", 1, "4"},
    // Ctrl+C at a page's prompt stops the listing: back at the menu at once.
    {"DirPagePause", "8\r\x03", 1, "4", 40},
    {"ErrorPressAnyKey", "2\r1\rNOFILE\r\x03", 1, "4"},
    {"FileNameMessageWait", "3\r1\rTOOLONGNAME\r\x03", 1, "4"},
};

struct CtrlCAtKeyWait : ::testing::TestWithParam<WaitCase> {
  TempFolder folder;
  ScriptedTerminal terminal;
  Console console{terminal};
};

TEST_P(CtrlCAtKeyWait, IsAKeyAndTheSessionGoesOnToASavingQuit) {
  const WaitCase& c = GetParam();
  folder.write("ZRVMAX.DAT", "1\r\n");
  folder.write("ZARVDAT1.DAT", robotFile("4"));
  for (int n = 0; n < c.robotFiles; ++n) {
    std::string name = "R";
    name += std::to_string(n);
    folder.write(name + ".ZRV", "1\r\n");
  }
  terminal.type(c.keys).type("13\r");

  RunOutcome outcome;
  ASSERT_NO_THROW(outcome = startUp(console, noVersionsKept()));
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(terminal.keysLeft(), 0U);
  const std::vector<std::string> values = recordValues(folder.read("ZARVDAT1.DAT"));
  ASSERT_EQ(values.size(), static_cast<std::size_t>(RecordLines));
  EXPECT_EQ(values[c.line - 1], c.value);
}

INSTANTIATE_TEST_SUITE_P(Waits, CtrlCAtKeyWait, ::testing::ValuesIn(WaitCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The typed entry inside a screen keeps its break: nothing edited before it is saved.
TEST(CtrlCInAnEntry, InsideTheGridEditorStillBreaksOffWithoutSaving) {
  TempFolder folder;
  ScriptedTerminal terminal;
  Console console{terminal};
  folder.write("ZRVMAX.DAT", "1\r\n");
  folder.write("ZARVDAT1.DAT", robotFile("4"));
  terminal.type("4\r1\r1\r 7\r6 \x03").later().type("k");
  EXPECT_THROW(startUp(console, noVersionsKept()), ProgramBreak);
  EXPECT_EQ(folder.read("ZARVDAT1.DAT"), robotFile("4"));
}

}  // namespace
