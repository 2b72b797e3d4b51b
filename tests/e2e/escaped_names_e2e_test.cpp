// A file name (or a folder, or an item) from outside may hold escape sequences: another user
// of a shared folder can name a file so that printing the name clears the screen, retitles
// the window or fakes a line. Every program shows such a name by one rule, its control
// characters escaped, on standard output, on standard error and on the editor's screens.
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Clears the screen and retitles the window where it reaches a terminal raw.
const std::string Hostile = "A\x1b]0;owned\x07\x1b[2J";
const std::string HostileShown = "A\\x1B]0;owned\\x07\\x1B[2J";

class EscapedNames : public E2eTest {
 protected:
  // The output holds the name as shown and no control character but line ends.
  static void expectEscaped(const CommandResult& result, const std::string& shown,
                            const std::string& what) {
    const std::string both = result.out + result.err;
    EXPECT_NE(both.find(shown), std::string::npos) << what << " said:\n" << both;
    for (const char c : both) {
      if (c == '\n') continue;
      EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
          << what << " wrote the control character " << static_cast<int>(c);
    }
  }
};

TEST_F(EscapedNames, EveryToolShowsANameWithEscapeSequencesEscaped) {
  writeWorkspace(1);
  writeFile(Hostile + ".ZRV", defaultRobotRecord());
  writeFile(Hostile + "S.ZRV", "1\r\n2\r\n");
  // An item of the robot that is no number, an escape sequence in it.
  std::string record = defaultRobotRecord();
  record.replace(0, 2, "6\x1b[1m1");
  writeFile(Hostile + "I.ZRV", record);
  // A version of the user's own of a file so named, in the user's private history folder.
  fs::create_directory(folder() / ".zozizavi-history");
  fs::permissions(folder() / ".zozizavi-history", fs::perms::owner_all);
  writeFile(".zozizavi-history/" + Hostile + ".20200101-000000-000000.ZRV", defaultRobotRecord());

  struct Case {
    const char* what;
    std::function<CommandResult()> run;
    int status;
    std::string shown;
  };
  const Case cases[] = {
      {"print's header", [=, this] { return runPrint({Hostile + ".ZRV"}); }, 0,
       "ROBOT FILE " + HostileShown + ".ZRV\n"},
      {"print's error", [=, this] { return runPrint({Hostile + "S.ZRV"}); }, 1,
       "zozizavi-print: error 62 (input past end of file): " + HostileShown + "S.ZRV\n"},
      {"print's refusal", [=, this] { return runPrint({"-\x1b[2J"}); }, 2, "-\\x1B[2J"},
      {"check's finding and item", [=, this] { return runCheck({Hostile + "I.ZRV"}); }, 1,
       HostileShown + "I.ZRV: value 1 \"6\\x1B[1m1\" is not a number; read as 6\n"},
      {"check's error", [=, this] { return runCheck({Hostile + "S.ZRV"}); }, 1,
       HostileShown + "S.ZRV: the file ends after 2 values"},
      {"check's missing file", [=, this] { return runCheck({Hostile + "X.ZRV"}); }, 2,
       "zozizavi-check: error 53 (file not found): " + HostileShown + "X.ZRV\n"},
      {"history's listing", [=, this] { return runHistory({}); }, 0, HostileShown + ".ZRV\n    1  "},
      {"history's message", [=, this] { return runHistory({"--print", Hostile + ".ZRV", "9"}); }, 1,
       "zozizavi-history: " + HostileShown + ".ZRV has 1 earlier version, no version 9\n"},
      {"history's refused name", [=, this] { return runHistory({"--restore", "../" + Hostile}); }, 2,
       "without a folder: ../" + HostileShown + "\n"},
      {"init's folder", [=, this] { return runInit({Hostile + "/sub"}); }, 2,
       "zozizavi-init: no such folder: " + HostileShown + "/sub\n"},
      {"editor's folder", [=, this] { return runEditorCommand({Hostile}); }, 2,
       "zozizavi: no such folder: " + HostileShown + "; make a workspace there with: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CommandResult result = c.run();
    EXPECT_EQ(result.status, c.status) << result.out << result.err;
    expectEscaped(result, c.shown, c.what);
  }
}

// The listings of the editor show a name from the folder by the same rule: the name's
// escape sequence neither reaches the terminal nor vanishes as "?".
TEST_F(EscapedNames, TheEditorsListingsShowANameWithEscapeSequencesEscaped) {
  writeWorkspace(1);
  writeFile("\x1b[2J.ZRV", defaultRobotRecord());
  EditorProcess& editor = startEditor();
  for (const char* choice : {"11", "8"}) {
    SCOPED_TRACE(choice);
    ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
    editor.typeLine(choice);
    ASSERT_TRUE(editor.waitForText("\\x1B[2J"));
    editor.type(" ");
  }
  ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
  editor.typeLine("13");
  EXPECT_EQ(editor.waitForExit(), 0);
}

}  // namespace
}  // namespace e2e
