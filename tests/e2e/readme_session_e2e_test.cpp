// The README's "A first session", walked as a new user walks it, from the README's own
// text: its set-up lines run in a fresh copy of the source tree whose build folder is this
// build, with the PATH a new account has; then each step's commands run in a shell, the
// editor runs under the terminal with the keys the step names, the screen texts it quotes
// are waited for, and the sample output it shows is compared with what the programs print.
// A README change that breaks the session, or a program that no longer prints what the
// README shows, fails here.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

// The PATH of a new account on Debian, before anything of the user's is added.
constexpr const char* NewUserPath = "/usr/local/bin:/usr/bin:/bin";

std::string readmeText() {
  std::ifstream in(ZOZIZAVI_README);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The lines of the section under the heading, without the heading.
std::vector<std::string> sectionLines(const std::string& text, const std::string& heading) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("## ")) {
      inside = line == heading;
      continue;
    }
    if (inside) lines.push_back(line);
  }
  return lines;
}

// One numbered step: its prose joined into one line, and the lines of its code blocks.
struct Step {
  std::string prose;
  std::vector<std::string> code;
};

// The set-up before the first step, and the steps.
struct Session {
  std::vector<std::string> setUp;
  std::vector<Step> steps;
};

Session parseSession(const std::vector<std::string>& lines) {
  Session session;
  static const std::regex stepStart(R"(^\d+\. (.*)$)");
  bool inSteps = false;
  for (const std::string& line : lines) {
    std::smatch match;
    if (std::regex_match(line, match, stepStart)) {
      inSteps = true;
      session.steps.push_back({match[1].str(), {}});
    } else if (!inSteps) {
      if (line.starts_with("    ")) session.setUp.push_back(line.substr(4));
    } else if (line.starts_with("       ")) {
      session.steps.back().code.push_back(line.substr(7));
    } else if (line.starts_with("   ") && !line.substr(3).starts_with(' ')) {
      session.steps.back().prose.append(" ").append(line, 3);
    } else if (!line.empty()) {
      break;  // the text after the list
    }
  }
  return session;
}

std::string singleQuoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// A sample line as a pattern: the text as it is, a date and time as any date and time.
std::regex samplePattern(const std::string& sample) {
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  const std::string escaped = std::regex_replace(sample, special, R"(\$&)");
  static const std::regex stamp(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)");
  return std::regex(std::regex_replace(escaped, stamp, R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"));
}

class ReadmeSession : public E2eTest {
 protected:
  ReadmeSession() {
    std::filesystem::create_directories(home());
    // A fresh copy of the source tree as far as the session needs one: the build that
    // ./run makes in build/normal is this build.
    std::filesystem::create_directories(clone() / "build");
    std::filesystem::create_directory_symlink(
        std::filesystem::path(ZOZIZAVI_BINARY).parent_path(), clone() / "build" / "normal");
  }

  std::filesystem::path home() const { return folder() / "home"; }
  std::filesystem::path clone() const { return folder() / "zozizavi"; }

  // What the set-up lines leave in PATH, run in the copy of the tree from a new user's
  // PATH. ./run is the build itself, which this build stands for.
  std::string pathAfterSetUp(const std::vector<std::string>& setUp) {
    std::string script = "cd " + singleQuoted(clone().string());
    for (const std::string& line : setUp) {
      if (line.starts_with("./run")) continue;
      script += " && " + line;
    }
    script += " && printf %s \"$PATH\"";
    const CommandResult result = runShell(userShell(NewUserPath) + singleQuoted(script));
    EXPECT_EQ(result.status, 0) << result.err;
    return result.out;
  }

  // A shell as the user has it: HOME, the PATH given, the user's own state folder.
  std::string userShell(const std::string& path) const {
    return "env -u XDG_STATE_HOME HOME=" + singleQuoted(home().string()) +
           " PATH=" + singleQuoted(path) + " /bin/sh -c ";
  }

  CommandResult runAsUser(const std::string& command) {
    return runShell(userShell(path_) + singleQuoted("cd && " + command));
  }

  void startEditorAsUser(const std::string& command) {
    editor_ = std::make_unique<EditorProcess>(
        "/bin/sh", std::vector<std::string>{"-c", "cd && exec " + command}, home(),
        folder() / "editor-stderr.txt",
        Environment{"XDG_STATE_HOME", "HOME=" + home().string(), "PATH=" + path_});
    // The workspace is the folder the editor was given, under the home folder.
    const std::size_t tilde = command.rfind("~/");
    workspace_ = tilde == std::string::npos ? home() : home() / command.substr(tilde + 2);
  }

  // An editor that ran must have ended well before the shell is used again.
  void expectEditorEnded() {
    if (!editor_) return;
    EXPECT_EQ(editor_->waitForExit(), 0) << editor_->screenText() << editor_->stderrText();
    EXPECT_EQ(editor_->stderrText(), "");
    editor_.reset();
  }

  // A command of the step's prose: the editor under the terminal, a tool in the shell.
  void runProseCommand(const std::string& command, bool printsNothing) {
    if (command.starts_with("zozizavi ")) {
      expectEditorEnded();
      startEditorAsUser(command);
      return;
    }
    expectEditorEnded();
    const CommandResult result = runAsUser(command);
    EXPECT_EQ(result.status, 0) << command << "\n" << result.err;
    if (printsNothing) {
      EXPECT_EQ(result.out, "") << command;
    }
  }

  // A quoted text of the prose that is neither a command nor typed: a file of the
  // workspace, or words on the screen.
  void expectQuoted(const std::string& text) {
    ASSERT_TRUE(editor_) << "no editor runs to show " << text;
    static const std::regex fileName(R"([A-Z0-9]+\.[A-Z]{3})");
    if (std::regex_match(text, fileName)) {
      const std::filesystem::path file = workspace_ / text;
      EXPECT_TRUE(editor_->waitUntil([&] { return std::filesystem::exists(file); },
                                     text + " in the workspace"));
    } else {
      EXPECT_TRUE(editor_->waitForText(text));
    }
  }

  // The keys, commands and screen texts of the prose, in their order.
  void walkProse(const std::string& prose) {
    static const std::regex action(
        R"(`([^`]+)` and Enter|Press `([^`])`|Press (Right|Left|Up|Down) once|\bSPACE\b|`([^`]+)`( prints nothing)?)");
    for (auto it = std::sregex_iterator(prose.begin(), prose.end(), action);
         it != std::sregex_iterator(); ++it) {
      const std::smatch& m = *it;
      SCOPED_TRACE(m.str());
      if (m[1].matched) {
        ASSERT_TRUE(editor_) << "no editor runs to type into";
        editor_->typeLine(m[1].str());
      } else if (m[2].matched) {
        ASSERT_TRUE(editor_);
        editor_->type(m[2].str());
      } else if (m[3].matched) {
        ASSERT_TRUE(editor_);
        const std::string key = m[3].str();
        editor_->press(key == "Right" ? Key::Right
                       : key == "Left" ? Key::Left
                       : key == "Up"   ? Key::Up
                                       : Key::Down);
      } else if (m[4].matched && m[4].str().starts_with("zozizavi")) {
        runProseCommand(m[4].str(), m[5].matched);
      } else if (m[4].matched) {
        expectQuoted(m[4].str());
      } else {
        ASSERT_TRUE(editor_);
        editor_->typeChar(U' ');
      }
    }
  }

  // Commands of a code block; after a "$ command" line, the lines up to the next one are
  // its output, line for line.
  void walkCode(const std::vector<std::string>& code) {
    expectEditorEnded();
    for (std::size_t i = 0; i < code.size(); ++i) {
      const bool withOutput = code[i].starts_with("$ ");
      const std::string command = withOutput ? code[i].substr(2) : code[i];
      SCOPED_TRACE(command);
      const CommandResult result = runAsUser(command);
      EXPECT_EQ(result.status, 0) << result.err;
      if (!withOutput) continue;
      std::istringstream printed(result.out);
      std::string line;
      for (; i + 1 < code.size() && !code[i + 1].starts_with("$ "); ++i) {
        ASSERT_TRUE(std::getline(printed, line)) << "ends before: " << code[i + 1];
        EXPECT_TRUE(std::regex_match(line, samplePattern(code[i + 1])))
            << "printed: " << line << "\nREADME:  " << code[i + 1];
      }
      EXPECT_FALSE(std::getline(printed, line)) << "printed beyond the README: " << line;
    }
  }

  std::string path_;
  std::filesystem::path workspace_;
  std::unique_ptr<EditorProcess> editor_;
};

TEST_F(ReadmeSession, TheFirstSessionWorksCommandForCommandAsTheReadmeShowsIt) {
  const Session session = parseSession(sectionLines(readmeText(), "## A first session"));
  ASSERT_GE(session.steps.size(), 9u) << "the README's first session was not found";
  // From a new user's PATH, the set-up puts this build's programs first.
  path_ = pathAfterSetUp(session.setUp);
  ASSERT_EQ(runAsUser("command -v zozizavi-init").out,
            (clone() / "build" / "normal" / "zozizavi-init").string() + "\n");
  for (std::size_t n = 0; n < session.steps.size(); ++n) {
    SCOPED_TRACE("step " + std::to_string(n + 1) + ": " + session.steps[n].prose);
    walkProse(session.steps[n].prose);
    if (!session.steps[n].code.empty()) walkCode(session.steps[n].code);
  }
  expectEditorEnded();
  // The restore put robot 1 back as the first quit left it: code 3 in cell (2, 1).
  const std::string restored = runAsUser("zozizavi-print ~/robots/ZARVDAT1.DAT").out;
  EXPECT_NE(restored.find("( 2, 1)      3  ATTACK (D)"), std::string::npos) << restored;
}

// The lines the README quotes from zozizavi-check, each made from a file that holds what the
// line names, are the lines the check prints.
TEST_F(ReadmeSession, TheCheckLinesTheReadmeQuotesAreWhatTheCheckPrints) {
  const std::string readme = readmeText();
  std::vector<int> badCodes(149, 0);
  badCodes[(9 - 1) * 9 + (4 - 1)] = 41;  // cell (9, 4), column by column
  const std::vector<int> hardware = {2, 1, 3, 3, 35};
  std::copy(hardware.begin(), hardware.end(), badCodes.end() - 5);
  // "61", the first value, becomes "#".
  std::string notes = defaultRobotRecord();
  notes.erase(0, 1);
  notes[0] = '#';
  writeFile("BAD.ZRV", recordText(badCodes));
  writeFile("NOTES.TXT", notes);
  const struct {
    const char* file;
    const char* line;
  } cases[] = {{"BAD.ZRV", "BAD.ZRV: (9, 4): unknown code 41"},
               {"BAD.ZRV", "BAD.ZRV: armor 35 is not 10 to 200 in steps of 10"},
               {"NOTES.TXT", "NOTES.TXT: value 1 \"#\" is not a number; read as 0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::string quoted = "`";
    quoted.append(c.line).append("`");
    EXPECT_NE(readme.find(quoted), std::string::npos) << "not in the README";
    const CommandResult result = runCheck({c.file});
    EXPECT_NE(result.out.find(std::string(c.line) + "\n"), std::string::npos) << result.out;
  }
}

}  // namespace
}  // namespace e2e
