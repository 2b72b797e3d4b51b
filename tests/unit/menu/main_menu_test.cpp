// Start-up, the menu loop, quit and the error trap, run headless.
#include "menu/main_menu.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "console/console.h"
#include "menu_lines.h"
#include "scripted_terminal.h"
#include "temp_folder.h"

namespace {

std::string robotFile(const char* value) {
  std::string text;
  for (int i = 0; i < 149; ++i) text += std::string(value) + "\r\n";
  return text;
}

struct MainMenu : ::testing::Test {
  TempFolder folder;
  ScriptedTerminal terminal;
  Console console{terminal};

  // Robots of 149 fours each, the first three on one line, so a rewrite shows.
  void makeWorkspace(int robots) {
    folder.write("ZRVMAX.DAT", std::to_string(robots) + "\r\n");
    const std::string threeOnALine = "4,4,4\r\n" + robotFile("4").substr(3 * 3);
    for (int n = 1; n <= robots; ++n) {
      folder.write("ZARVDAT" + std::to_string(n) + ".DAT", threeOnALine);
    }
  }
  std::string row(int r) const { return trimmedRow(console.screen(), r); }
  void expectMenuWithPrompt(const std::string& prompt) const {
    for (int r = 0; r < 14; ++r) EXPECT_EQ(row(r + 1), MenuLines[r]) << "row " << r + 1;
    EXPECT_EQ(console.screen().rowText(15).substr(0, prompt.size()), prompt);
  }
};

TEST_F(MainMenu, ShowsTheFourteenLinesAndTheChoicePromptInGrey) {
  makeWorkspace(1);
  EXPECT_THROW(startUp(console), ScriptExhausted);
  expectMenuWithPrompt("CHOICE? ");
  EXPECT_EQ(console.screen().cell(2, 3).color, 7);
  EXPECT_EQ(row(16), "");
}

TEST_F(MainMenu, RefusedChoicesRedrawTheMenuWithoutAMessage) {
  makeWorkspace(1);
  for (const char* answer : {"0", "14", "2.5", "-1", ""}) {
    terminal.type(answer).type("\r");
  }
  terminal.type("abc\r");
  EXPECT_THROW(startUp(console), ScriptExhausted);
  // The last refusal is text, which the entry itself answers with "Redo from start".
  expectMenuWithPrompt("CHOICE? abc");
  EXPECT_EQ(row(17), "Redo from start");
  EXPECT_EQ(row(18), "CHOICE?");
  EXPECT_EQ(terminal.bells, 0);
}

TEST_F(MainMenu, QuitRewritesEveryWorkspaceFileAndEndsWithStatus0) {
  makeWorkspace(2);
  terminal.type("13\r");
  const RunOutcome outcome = startUp(console);
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(outcome.message, "");
  EXPECT_EQ(folder.read("ZARVDAT1.DAT"), robotFile("4"));
  EXPECT_EQ(folder.read("ZARVDAT2.DAT"), robotFile("4"));
  EXPECT_EQ(row(15), "CHOICE? 13");
}

TEST_F(MainMenu, AMissingMaxFileEndsThroughTheTrapWithStatus1) {
  const RunOutcome outcome = startUp(console);
  EXPECT_EQ(terminal.bells, 1);
  EXPECT_EQ(row(1), "AN ERROR OCCURRED.");
  EXPECT_EQ(console.screen().rowText(2).substr(0, 15), "ERROR CODE: 53 ");
  EXPECT_EQ(row(3), "FILE NOT FOUND: ZRVMAX.DAT");
  EXPECT_EQ(row(4), "EXITING PROGRAM...");
  ASSERT_EQ(terminal.timedWaits.size(), 1u);
  EXPECT_EQ(terminal.timedWaits[0], 10000);
  EXPECT_EQ(outcome.exitStatus, 1);
  EXPECT_NE(outcome.message.find("53"), std::string::npos);
  EXPECT_NE(outcome.message.find("ZRVMAX.DAT"), std::string::npos);
}

TEST_F(MainMenu, AShortWorkspaceFileEndsThroughTheTrapWithCode62) {
  makeWorkspace(2);
  folder.write("ZARVDAT2.DAT", "1\r\n2\r\n");
  terminal.type("x");  // cuts the pause short
  const RunOutcome outcome = startUp(console);
  EXPECT_EQ(console.screen().rowText(2).substr(0, 15), "ERROR CODE: 62 ");
  EXPECT_EQ(row(3), "INPUT PAST END OF FILE: ZARVDAT2.DAT");
  EXPECT_EQ(outcome.exitStatus, 1);
  EXPECT_TRUE(terminal.timedWaits.empty());
}

TEST_F(MainMenu, ARobotCountOutsideOneToSixIsRefusedBeforeAnythingShows) {
  for (const char* count : {"7", "0", "-3"}) {
    makeWorkspace(1);
    folder.write("ZRVMAX.DAT", std::string(count) + "\r\n");
    const RunOutcome outcome = startUp(console);
    EXPECT_EQ(outcome.exitStatus, 1) << count;
    EXPECT_NE(outcome.message.find("ZRVMAX.DAT"), std::string::npos);
    EXPECT_NE(outcome.message.find(std::string(count)), std::string::npos);
    EXPECT_NE(outcome.message.find("1 to 6"), std::string::npos);
    EXPECT_EQ(row(1), "");
    EXPECT_EQ(folder.read("ZARVDAT1.DAT").substr(0, 7), "4,4,4\r\n");
  }
}

TEST_F(MainMenu, AFailedQuitShowsTheCodeAndGoesBackToTheMenu) {
  makeWorkspace(3);
  ASSERT_EQ(chmod("ZARVDAT2.DAT", 0444), 0);
  terminal.type("13\r");
  EXPECT_THROW(startUp(console), ScriptExhausted);
  EXPECT_EQ(terminal.bells, 1);
  EXPECT_EQ(row(16), "AN ERROR OCCURRED.");
  EXPECT_EQ(console.screen().rowText(17).substr(0, 15), "ERROR CODE: 75 ");
  EXPECT_EQ(row(18), "PATH/FILE ACCESS ERROR: ZARVDAT2.DAT");
  EXPECT_EQ(row(19), "PRESS ANY KEY TO CONTINUE:");
  EXPECT_EQ(folder.read("ZARVDAT1.DAT"), robotFile("4"));
  EXPECT_EQ(folder.read("ZARVDAT2.DAT").substr(0, 7), "4,4,4\r\n");
  EXPECT_EQ(folder.read("ZARVDAT3.DAT").substr(0, 7), "4,4,4\r\n");
}

TEST_F(MainMenu, AfterTheTrapKeyTheMenuComesBackAndQuitCanBeTriedAgain) {
  makeWorkspace(2);
  ASSERT_EQ(chmod("ZARVDAT2.DAT", 0444), 0);
  terminal.type("13\rk");
  EXPECT_THROW(startUp(console), ScriptExhausted);
  expectMenuWithPrompt("CHOICE? ");
}

TEST_F(MainMenu, CtrlCAtTheChoicePromptBreaksOffWithoutSaving) {
  makeWorkspace(1);
  terminal.type("1\x03").later().type("k");
  EXPECT_THROW(startUp(console), ProgramBreak);
  EXPECT_EQ(row(16), "*Break*");
  EXPECT_EQ(row(17), "Hit any key to return to system");
  EXPECT_EQ(folder.read("ZARVDAT1.DAT").substr(0, 7), "4,4,4\r\n");
}

}  // namespace
