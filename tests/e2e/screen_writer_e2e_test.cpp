// The screen writer on terminals whose descriptions lack the forms it prefers: entries made
// with tic into a folder of the scenario's own, which TERMINFO names. The screen must come
// out the same, in the forms the entry has.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "harness.h"

namespace e2e {
namespace {

int cellRow(int y) { return 2 * y + 4; }
int digitColumn(int x) { return 4 * x + 1; }

struct ReducedEntry {
  const char* name;
  // What the entry takes away from xterm-256color.
  const char* changes;
  // Output the writer must not send on it: the forms the entry lacks.
  const char* forbidden;
};

const ReducedEntry Entries[] = {
    // The cursor address alone: no column or row address, no relative move, no carriage
    // return, line feed or backspace for motion.
    {"zz-address-only",
     "hpa@, vpa@, cuf@, cub@, cuu@, cud@, cuf1@, cub1@, cuu1@, cud1@, home@, cr@, ind@, nel@,",
     R"(\x1b\[[0-9]*[GdABCD]|[\n\r\b])"},
    // A reset that is more than the reset parameter: the writer cannot fold it into one
    // sequence with other parameters, so it sends the separate strings, and turns bold and
    // blink off by the reset.
    {"zz-separate-attributes", "sgr0=\\E[0;10m,", R"(\x1b\[2[25]m|\x1b\[[0-9]+;3[0-9]m)"},
};

class ReducedTerminal : public E2eTest {
 protected:
  // Compiles the entry into a terminfo folder of this scenario; false where tic is missing.
  bool compile(const ReducedEntry& entry, const std::filesystem::path& folderOfEntries) {
    std::filesystem::create_directories(folderOfEntries);
    const std::filesystem::path source = folderOfEntries / (std::string(entry.name) + ".src");
    std::ofstream(source) << entry.name << "|xterm-256color reduced for a test,\n\t"
                          << entry.changes << " use=xterm-256color,\n";
    const CommandResult result = runShell("command -v tic >/dev/null || exit 127; tic -x -o '" +
                                          folderOfEntries.string() + "' '" + source.string() + "'");
    if (result.status == 127) return false;
    EXPECT_EQ(result.status, 0) << result.err;
    return result.status == 0;
  }

  static ::testing::AssertionResult waitForCursorOn(EditorProcess& editor, int x, int y) {
    return editor.waitUntil(
        [&] {
          const Cell cell = editor.cell(cellRow(y), digitColumn(x));
          return cell.blink && cell.color == terminalColor(14);
        },
        "the blinking yellow cursor on cell (" + std::to_string(x) + ", " + std::to_string(y) + ")");
  }
};

TEST_F(ReducedTerminal, TheGridMovesShowTheSameInTheFormsTheEntryHas) {
  for (const ReducedEntry& entry : Entries) {
    SCOPED_TRACE(entry.name);
    const std::filesystem::path entries = folder().parent_path() / "terminfo";
    if (!compile(entry, entries)) GTEST_SKIP() << "tic is not installed: no reduced entry";
    writeWorkspace(1);
    EditorProcess& editor =
        startEditor({}, {"TERM=" + std::string(entry.name), "TERMINFO=" + entries.string()});
    ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
    EXPECT_EQ(editor.row(1), "Zarv program editor menu:");
    editor.typeLine("4");
    ASSERT_TRUE(editor.waitForRow(18, "CHOICE?"));
    editor.typeLine("1");
    ASSERT_TRUE(editor.waitForRow(19, "FOR WHICH ROBOT?"));
    editor.typeLine("1");
    ASSERT_TRUE(waitForCursorOn(editor, 1, 1));
    editor.press(Key::Right);
    ASSERT_TRUE(waitForCursorOn(editor, 2, 1));
    editor.press(Key::Down);
    ASSERT_TRUE(waitForCursorOn(editor, 2, 2));
    editor.press(Key::Left);
    ASSERT_TRUE(waitForCursorOn(editor, 1, 2));
    // The cells the cursor left are plain bright white again, blinking no more.
    for (const auto& [x, y] : {std::pair{1, 1}, {2, 1}, {2, 2}}) {
      const Cell cell = editor.cell(cellRow(y), digitColumn(x));
      EXPECT_FALSE(cell.blink) << x << ", " << y;
      EXPECT_EQ(cell.color, terminalColor(15)) << x << ", " << y;
    }
    EXPECT_EQ(editor.row(1), "PROGRAM OF ROBOT # 1     (Press 'Q' to return to menu)");
    EXPECT_FALSE(std::regex_search(editor.output(), std::regex(entry.forbidden)));
    editor.type("q");
    ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
    editor.typeLine("13");
    EXPECT_EQ(editor.waitForExit(), 0);
  }
}

}  // namespace
}  // namespace e2e
