// The key panel's data: its layout in rows, the names of the keys, the entry line's keys
// against what the entry editor does with each key, and when the console passes the panel on.
#include "console/terminal/key_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "console/terminal/console.h"
#include "scripted_terminal.h"

namespace {

TEST(KeyPanelRows, ActionsLineUpAfterTheLongestKeysAndSectionsStandApart) {
  const std::vector<KeyPanel> sections = {
      {"FIRST", {{"Up", "one"}, {"Ctrl+End", "two"}, {"", "A remark."}, {"7 Home", ""}}},
      {"SECOND", {{"Q", "quit"}}},
  };
  const std::vector<KeyPanelRow> expected = {
      {"FIRST", true},        {"Up        one", false}, {"Ctrl+End  two", false},
      {"A remark.", false},   {"7 Home", false},        {"", false},
      {"SECOND", true},       {"Q  quit", false},
  };
  EXPECT_EQ(keyPanelRows(sections), expected);
}

// Where the common column would push an action past the panel's width, each action
// follows its own keys; one too long even so goes under them. No row is wider than the panel.
TEST(KeyPanelRows, LongLinesStayWithinThePanel) {
  const std::vector<KeyPanel> aligned = {{"HARDWARE", {{"A", "short"}, {"Right + = Alt+F6", "raise"}}}};
  const std::vector<KeyPanelRow> alignedRows = {
      {"HARDWARE", true},
      {"A                 short", false},
      {"Right + = Alt+F6  raise", false},
  };
  EXPECT_EQ(keyPanelRows(aligned), alignedRows);

  const std::vector<KeyPanel> tooLong = {
      {"LONG", {{"A", "short"}, {"Right + = Alt+F6", "raise"}, {"Right + = Alt+F6", "raise the value"}}}};
  const std::vector<KeyPanelRow> tooLongRows = {
      {"LONG", true},
      {"A  short", false},
      {"Right + = Alt+F6  raise", false},
      {"Right + = Alt+F6", false},
      {"  raise the value", false},
  };
  const std::vector<KeyPanelRow> rows = keyPanelRows(tooLong);
  EXPECT_EQ(rows, tooLongRows);
  for (const KeyPanelRow& row : rows) EXPECT_LE(row.text.size(), KeyPanelWidth) << row.text;
}

TEST(KeyNames, NameTheKeysAsAPcKeyboardLabelsThem) {
  const struct {
    KeyText key;
    const char* name;
  } cases[] = {
      {extendedKey(scan::Up), "Up"},          {extendedKey(scan::PageDown), "PgDn"},
      {extendedKey(scan::Insert), "Ins"},     {extendedKey(scan::Delete), "Del"},
      {extendedKey(scan::F1), "F1"},          {extendedKey(scan::F12), "F12"},
      {extendedKey(scan::AltF1), "Alt+F1"},   {extendedKey(scan::AltF1 + 8), "Alt+F9"},
      {extendedKey(scan::CtrlF1 + 9), "Ctrl+F10"}, {extendedKey(138), "Ctrl+F12"},
      {extendedKey(scan::ShiftF11), "Shift+F11"}, {extendedKey(scan::CtrlEnd), "Ctrl+End"},
      {extendedKey(scan::AltQ), "Alt+Q"},     {extendedKey(scan::Alt1 + 11), "Alt+="},
      {extendedKey(scan::ShiftTab), "Shift+Tab"}, {KeyText(1, U' '), "SPACE"},
      {KeyText(1, U'q'), "Q"},                {KeyText(1, U'Q'), "Q"},
      {KeyText(1, U'+'), "+"},                {KeyText(1, keychar::Escape), "Esc"},
      {KeyText(1, keychar::CtrlC), "Ctrl+C"}, {KeyText(1, keychar::Backspace), "Backspace"},
      {KeyText(1, keychar::Enter), "Enter"},  {KeyText(1, U'é'), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(keyName(c.key), c.name);
}

// Two keys of the same name would be one word in a panel: only a letter and its capital,
// which are one key, share a name.
TEST(KeyNames, EveryKeyHasANameOfItsOwn) {
  std::set<std::string> names;
  int letters = 0;
  for (const KeyText& key : everyKey()) {
    const std::string name = keyName(key);
    ASSERT_FALSE(name.empty()) << static_cast<int>(key.back());
    if (key.size() == 1 && key[0] >= U'a' && key[0] <= U'z') {
      ++letters;
      continue;
    }
    EXPECT_TRUE(names.insert(name).second) << name;
  }
  EXPECT_EQ(letters, 26);
  EXPECT_EQ(keyNames([](const KeyText& key) { return key == U"q" || key == U"Q"; }), "Q");
}

// What the entry editor did with one key typed in the middle of "ABCDE": the line it gave,
// whether the key ended it early or broke off the program.
struct EntryOutcome {
  std::u32string line;
  bool endedEarly = false;
  bool broke = false;
  bool operator==(const EntryOutcome&) const = default;
};

EntryOutcome typeInTheMiddle(const KeyText* key) {
  ScriptedTerminal terminal;
  Console console(terminal);
  terminal.type("ABCDE").pressExtended(scan::Left).pressExtended(scan::Left);
  if (key != nullptr) terminal.press(*key);
  terminal.type("x\r");
  EntryOutcome outcome;
  try {
    outcome.line = console.inputLine();
    outcome.endedEarly = terminal.keysLeft() != 0;
  } catch (const ProgramBreak&) {
    outcome.broke = true;
  } catch (const ScriptExhausted&) {
    outcome.broke = true;
  }
  return outcome;
}

std::vector<std::string> keyWords(const KeyPanel& panel) {
  ScriptedTerminal terminal;
  terminal.showKeyPanel({panel});
  return terminal.keyPanelKeyNames(panel.heading);
}

// The entry line's panel names exactly the keys the entry editor acts on, apart from the
// characters it types.
TEST(EntryKeyPanel, NamesEveryKeyTheEntryEditorActsOnAndNoOther) {
  const EntryOutcome untouched = typeInTheMiddle(nullptr);
  ASSERT_EQ(untouched.line, U"ABCxE");
  const std::vector<std::string> named = keyWords(entryKeyPanel());
  for (const KeyText& key : everyKey()) {
    const bool typed = key.size() == 1 && key[0] >= 32 && key[0] != 127;
    if (typed) continue;
    const bool actsOnIt = !(typeInTheMiddle(&key) == untouched);
    const bool inPanel = std::find(named.begin(), named.end(), keyName(key)) != named.end();
    EXPECT_EQ(actsOnIt, inPanel) << keyName(key);
  }
}

TEST(ConsoleKeyPanel, TheEntryKeysShowUnderTheScreensOnlyWhileAnEntryIsOpen) {
  struct CountingTerminal : ScriptedTerminal {
    int panelsGiven = 0;
    std::vector<std::vector<std::string>> headingsDuringEntry;
    void showKeyPanel(const std::vector<KeyPanel>& sections) override {
      ScriptedTerminal::showKeyPanel(sections);
      ++panelsGiven;
    }
    KeyText readKey(int timeoutMs) override {
      headingsDuringEntry.push_back(keyPanelHeadings());
      return ScriptedTerminal::readKey(timeoutMs);
    }
  } terminal;
  Console console(terminal);
  const KeyPanel screen{"SCREEN", {{"Q", "quit"}}};
  console.showKeys(screen);
  EXPECT_EQ(terminal.keyPanelHeadings(), std::vector<std::string>{"SCREEN"});
  console.showKeys(screen);
  EXPECT_EQ(terminal.panelsGiven, 1) << "an unchanged panel is not given again";

  terminal.type("12\r");
  console.inputNumber("NUMBER");
  const std::vector<std::string> both = {"SCREEN", entryKeyPanel().heading};
  for (const auto& headings : terminal.headingsDuringEntry) EXPECT_EQ(headings, both);
  EXPECT_EQ(terminal.keyPanelHeadings(), std::vector<std::string>{"SCREEN"});
}

}  // namespace
