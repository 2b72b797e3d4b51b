// The file-name prompt: which typed names pass, which are refused with which message, and
// what the screen and the bell show on the way.
#include "exchange/file_name_prompt.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "console/terminal/console.h"
#include "support/scripted_terminal.h"
#include "support/test_names.h"

namespace {

enum class Message { None, TooLong, Characters };

struct NameCase {
  const char* label;
  std::u32string typed;
  std::optional<std::string> fileName;
  Message message;
};

const NameCase nameCases[] = {
    {"enter alone cancels", U"", std::nullopt, Message::None},
    {"one capital", U"R", "R.ZRV", Message::None},
    {"one small letter becomes a capital", U"r", "R.ZRV", Message::None},
    {"small letters and digits", U"robot12", "ROBOT12.ZRV", Message::None},
    {"eight letters", U"ABCDEFGH", "ABCDEFGH.ZRV", Message::None},
    {"nine letters", U"ABCDEFGHI", std::nullopt, Message::TooLong},
    {"five letters with the extension", U"ROBOT.ZRV", std::nullopt, Message::TooLong},
    {"four letters with the extension", U"ROBO.ZRV", std::nullopt, Message::Characters},
    {"too long wins over bad characters", U"1-2-3-4-5", std::nullopt, Message::TooLong},
    {"digit first", U"1ROBOT", std::nullopt, Message::Characters},
    {"blank before the name", U" ROBOT", std::nullopt, Message::Characters},
    {"blank after the name", U"ROBOT ", std::nullopt, Message::Characters},
    {"blanks around make it too long", U"  ROBOT  ", std::nullopt, Message::TooLong},
    {"blank inside", U"MY BOT", std::nullopt, Message::Characters},
    {"blank alone", U" ", std::nullopt, Message::Characters},
    {"hyphen", U"MY-BOT", std::nullopt, Message::Characters},
    {"full stop", U"MY.BOT", std::nullopt, Message::Characters},
    {"capital above 127", U"\u00C9COLE", std::nullopt, Message::Characters},
    {"small letter above 127 inside", U"CAF\u00e9", std::nullopt, Message::Characters},
    // Counted in characters, not in the bytes of its UTF-8 form (which would be 9).
    {"eight characters with a letter above 127", U"ABCDEFG\u00e9", std::nullopt,
     Message::Characters},
    // A byte that was no UTF-8 (an 8-bit terminal's e acute) is one character above 127.
    {"malformed byte inside", U"CAF\ufffd", std::nullopt, Message::Characters},
    {"malformed byte after eight letters", U"abcdefgh\ufffd", std::nullopt, Message::TooLong},
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << c.label; }

// Keeps the text of the row below the prompt as it was when the bell rang.
struct BellWatchingTerminal : ScriptedTerminal {
  const Console* console = nullptr;
  std::string rowAtBell;
  void bell() override {
    ScriptedTerminal::bell();
    rowAtBell = trimmedRow(console->screen(), 3);
  }
};

class FileNamePrompt : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileNamePrompt, judgesTheTypedName) {
  const NameCase& c = GetParam();
  BellWatchingTerminal term;
  Console console(term);
  term.console = &console;
  // The key after Enter is what a message waits for; an accepted name must leave it.
  term.type(c.typed).type("\rx");

  const std::optional<std::string> fileName =
      askFileName(console, FileNameHeader, RobotProgramExtension);

  EXPECT_EQ(fileName, c.fileName);
  const TextScreen& screen = console.screen();
  EXPECT_EQ(trimmedRow(screen, 1), "ENTER NAME OF THE FILE:   (ENTER=CANCEL)");
  EXPECT_EQ(screen.rowText(2).substr(0, 31), "(NO PUNCTUATION,8-LETTERS MAX):");
  switch (c.message) {
    case Message::None:
      EXPECT_EQ(term.bells, 0);
      EXPECT_EQ(trimmedRow(screen, 3), "");
      EXPECT_EQ(term.keysLeft(), 1u);
      break;
    case Message::TooLong:
      EXPECT_EQ(term.bells, 1);
      EXPECT_EQ(term.rowAtBell, "");
      EXPECT_EQ(trimmedRow(screen, 3), "TOO LONG.");
      EXPECT_EQ(trimmedRow(screen, 4), "PRESS ANY KEY TO CONTINUE:");
      EXPECT_EQ(term.keysLeft(), 0u);
      break;
    case Message::Characters:
      EXPECT_EQ(term.bells, 1);
      EXPECT_EQ(term.rowAtBell, "");
      EXPECT_EQ(trimmedRow(screen, 3), "CHARACTERS IN FILE NAME MUST BE");
      EXPECT_EQ(trimmedRow(screen, 4), "LETTERS AND NUMBERS ONLY, AND MUST");
      EXPECT_EQ(trimmedRow(screen, 5), "START WITH A LETTER.");
      EXPECT_EQ(trimmedRow(screen, 6), "PRESS ANY KEY TO CONTINUE:");
      EXPECT_EQ(term.keysLeft(), 0u);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(TypedNames, FileNamePrompt, ::testing::ValuesIn(nameCases),
                         [](const auto& test) { return caseName(test.param.label); });

// The prompt follows whatever is on the screen, and the typed text follows the prompt
// with nothing in between.
TEST(FileNamePromptScreen, continuesBelowTheScreenAndEchoesAfterThePrompt) {
  ScriptedTerminal term;
  Console console(term);
  console.printText("CHOICE? 7", Then::NewLine);
  term.type("bot\r");

  EXPECT_EQ(askFileName(console, ExportFileNameHeader, BareProgramExtension), "BOT.MOX");
  EXPECT_EQ(trimmedRow(console.screen(), 1), "CHOICE? 7");
  EXPECT_EQ(trimmedRow(console.screen(), 2), "ENTER NAME OF THE FILE:    (ENTER=CANCEL)");
  EXPECT_EQ(trimmedRow(console.screen(), 3), "(NO PUNCTUATION,8-LETTERS MAX):bot");
}

}  // namespace
