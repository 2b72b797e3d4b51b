// The key panel right of the 80 x 25 screen: what it names on each screen in a wide window,
// its colours, nothing at all in a window too narrow or with --no-key-panel, and the panel
// coming and going as the window changes size while the screen and its cursor stay.
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

constexpr int PanelColumn = 83;  // two blank columns after column 80
constexpr WindowSize Wide{30, 120};

// The panel's rows as the terminal shows them, right-trimmed, one line each.
std::string panelText(const EditorProcess& editor) {
  std::string text;
  for (int row = 1; row <= editor.rows(); ++row) {
    std::string line;
    for (int column = PanelColumn; column <= editor.columns(); ++column) {
      line += static_cast<char>(editor.cell(row, column).ch);
    }
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + "\n";
  }
  return text;
}

bool panelShowsAll(const EditorProcess& editor, const std::vector<std::string>& texts) {
  const std::string panel = panelText(editor);
  for (const std::string& text : texts) {
    if (panel.find(text) == std::string::npos) return false;
  }
  return true;
}

bool blankRightOfTheScreen(const EditorProcess& editor) {
  for (int row = 1; row <= editor.rows(); ++row) {
    for (int column = 81; column <= editor.columns(); ++column) {
      if (editor.cell(row, column).ch != U' ') return false;
    }
  }
  return true;
}

// Rows 1 to 25 of the 80 x 25 screen, and its cursor.
struct ScreenImage {
  std::vector<std::string> rows;
  CursorPosition cursor;
  bool operator==(const ScreenImage&) const = default;
};

ScreenImage imageOf(const EditorProcess& editor) {
  ScreenImage image;
  for (int row = 1; row <= 25; ++row) {
    std::string line;
    for (int column = 1; column <= 80; ++column) line += static_cast<char>(editor.cell(row, column).ch);
    image.rows.push_back(line);
  }
  image.cursor = editor.cursor();
  return image;
}

// Reads what the program still sends for a moment: a panel drawn after the screen would
// come now.
void readTheRest(EditorProcess& editor) {
  for (int i = 0; i < 10; ++i) editor.readOutput(std::chrono::milliseconds(10));
}

struct PanelCase {
  const char* screen;
  // Typed at the menu, each character a key ("\r" Enter).
  std::string keys;
  std::vector<std::string> named;
};

class KeyPanel : public E2eTest {};

TEST_F(KeyPanel, EachScreenNamesItsKeysInAWideWindow) {
  const std::string entryKeys = "TYPING AN ENTRY";
  const PanelCase cases[] = {
      {"menu and its entry", "", {"MAIN MENU", "1-13 Enter", entryKeys, "Ctrl+End", "Ins", "Esc"}},
      {"edit mode prompt", "4\r", {"EDIT MODE", "2 Enter  menu select", entryKeys}},
      {"grid editor", "4\r1\r1\r",
       {"GRID EDITOR", "7 Home   8 Up     9 PgUp", "1 End    2 Down   3 PgDn", "SPACE  type a new code",
        "Q      back to the menu"}},
      {"direct input, an open entry", "4\r1\r1\r ",
       {"NEW CODE", "0-270 Enter", entryKeys, "Ctrl+Left", "Backspace"}},
      {"a composer menu", "4\r2\r1\r 1", {"COMPOSER: COMMAND", "1-9", "pick on row 23"}},
      {"a typed composer menu", "4\r2\r1\r 35", {"COMPOSER: GOTO COLUMN", "1-16 Enter", entryKeys}},
      {"hardware editor", "5\r1\r",
       {"HARDWARE EDITOR", "Up Alt+F1", "Down Alt+F9", "Right + = Alt+F6", "Left - Alt+F4"}},
      {"robot prompt", "1\r", {"ROBOT NUMBER", "1 Enter", entryKeys}},
      {"file-name prompt", "2\r1\r", {"FILE NAME", "Enter alone", entryKeys}},
      {"view", "12\r1\r", {"PROGRAM VIEW", "Any key", "back to the menu"}},
      {"listing", "11\r", {"FILE LISTING", "Any key"}},
      {"error screen", "2\r1\rNOFILE\r", {"ERROR", "Any key", "back to the menu"}},
  };
  writeWorkspace(1);
  for (const PanelCase& c : cases) {
    SCOPED_TRACE(c.screen);
    EditorProcess& editor = startEditor({}, {ColorTerminal}, Wide);
    ASSERT_TRUE(editor.waitUntil([&] { return screenRow(editor, ChoiceRow) == "CHOICE?"; }, "the menu"));
    editor.type(c.keys);
    ASSERT_TRUE(editor.waitUntil([&] { return panelShowsAll(editor, c.named); }, "the panel"))
        << panelText(editor);
    // The heading in the grid's heading colour, the keys in grey.
    EXPECT_EQ(editor.cell(1, PanelColumn).color, terminalColor(3));
    EXPECT_EQ(editor.cell(2, PanelColumn).color, terminalColor(7));
    EXPECT_EQ(editor.cell(1, PanelColumn - 1).ch, U' ');
    EXPECT_EQ(editor.cell(1, PanelColumn - 2).ch, U' ');
  }
}

TEST_F(KeyPanel, NoneInAWindowTooNarrowOrWhenTurnedOff) {
  writeWorkspace(1);
  const struct {
    const char* name;
    std::vector<std::string> args;
    WindowSize size;
  } cases[] = {
      {"100 x 25", {}, {25, 100}},
      {"--no-key-panel", {"--no-key-panel"}, Wide},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditorProcess& editor = startEditor(c.args, {}, c.size);
    ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
    readTheRest(editor);
    EXPECT_TRUE(blankRightOfTheScreen(editor)) << editor.screenText();
    editor.typeLine("4");
    editor.typeLine("1");
    editor.typeLine("1");
    ASSERT_TRUE(editor.waitForText("PROGRAM OF ROBOT # 1"));
    readTheRest(editor);
    EXPECT_TRUE(blankRightOfTheScreen(editor)) << editor.screenText();
    editor.type("q");
    editor.typeLine("5");
    editor.typeLine("1");
    ASSERT_TRUE(editor.waitForText("Suggested max weight: 3200"));
    readTheRest(editor);
    EXPECT_TRUE(blankRightOfTheScreen(editor)) << editor.screenText();
  }
}

TEST_F(KeyPanel, TheHelpNamesTheOptionThatTurnsItOff) {
  const CommandResult help = runEditorCommand({"--help"});
  EXPECT_NE(help.out.find("--no-key-panel"), std::string::npos) << help.out;
  EXPECT_NE(runEditorCommand({"--bogus"}).err.find("[--no-key-panel]"), std::string::npos);
}

// The panel comes when the window grows wide enough and goes when it shrinks; the screen,
// its cursor and the keys stay as they were.
TEST_F(KeyPanel, FollowsTheWindowAndLeavesTheScreenAlone) {
  writeWorkspace(1);
  EditorProcess& editor = startEditor();
  ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
  editor.type("4");
  ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE? 4"));
  readTheRest(editor);
  const ScreenImage before = imageOf(editor);

  editor.resize(Wide.rows, Wide.columns);
  ASSERT_TRUE(editor.waitUntil([&] { return panelShowsAll(editor, {"MAIN MENU", "Ctrl+End"}); },
                               "the panel"));
  readTheRest(editor);
  EXPECT_EQ(imageOf(editor), before);

  editor.resize(25, 100);
  ASSERT_TRUE(editor.waitUntil([&] { return blankRightOfTheScreen(editor); }, "no panel"));
  readTheRest(editor);
  EXPECT_EQ(imageOf(editor), before);

  editor.resize(25, 80);
  readTheRest(editor);
  EXPECT_EQ(imageOf(editor), before);
  editor.type("5");
  ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE? 45"));
  editor.press(Key::Backspace);
  editor.press(Key::Enter);
  ASSERT_TRUE(editor.waitForText("2-MENU SELECT"));
}

}  // namespace
}  // namespace e2e
