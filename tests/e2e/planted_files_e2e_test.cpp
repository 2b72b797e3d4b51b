// Two ordinary users of one group share a workspace folder, as teams and classrooms do.
// What the other user puts there (a history folder or a link in its place, a version that
// is a link to the user's secret, a temporary in the writer's pattern) must never make the
// user's programs write the user's bytes where the other can read them, copy a secret into
// a workspace file, or remove the other's file: each program leaves it alone, goes on and
// says what it left alone.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "harness.h"
#include "team_folder.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The user the programs run as, the other user of the same group, and the group.
constexpr uid_t Me = 63000;
constexpr uid_t Other = 63001;
constexpr gid_t Team = 63000;
constexpr const char* Secret = "my secret, for me alone\n";

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// Every entry under a folder with its bytes (a link as where it points, a folder as such).
std::map<std::string, std::string> treeOf(const fs::path& folder) {
  std::map<std::string, std::string> entries;
  std::error_code missing;
  for (auto it = fs::recursive_directory_iterator(folder, missing);
       it != fs::recursive_directory_iterator(); ++it) {
    const fs::path& path = it->path();
    const std::string name = fs::relative(path, folder).string();
    if (fs::is_symlink(path)) {
      entries[name] = "-> " + fs::read_symlink(path).string();
    } else if (fs::is_directory(path)) {
      entries[name] = "(a folder)";
    } else if (fs::is_regular_file(path)) {
      std::ifstream in(path, std::ios::binary);
      entries[name] = std::string(std::istreambuf_iterator<char>(in), {});
    } else {
      entries[name] = "(no plain file)";
    }
  }
  return entries;
}

class PlantedFiles : public TeamFolderTest<Team> {
 protected:
  // A fresh team folder with the user's workspace, the user's home with a secret in it,
  // and the other user's home.
  void prepare() {
    for (const fs::path& place : {folder(), home_, otherHome_}) fs::remove_all(place);
    fs::create_directory(folder());
    for (const fs::path& place : {home_, otherHome_}) fs::create_directory(place);
    give(home_, Me, 0700);
    give(otherHome_, Other, 0755);
    writeFile("../home/notes.txt", Secret);
    give(home_ / "notes.txt", Me, 0600);
    // The team's folder: the group's, setgid, and others' files safe from removal.
    writeWorkspace(2);
    give(folder(), Other, 03775);
    for (const char* name : {"ZRVMAX.DAT", "ZARVDAT1.DAT", "ZARVDAT2.DAT"}) {
      give(folder() / name, Me, 0664);
    }
  }

  // The user's environment: a home of its own with its state folder.
  std::string environment() const {
    return "HOME=" + quoted(home_.string()) + " XDG_STATE_HOME=" + quoted((home_ / "state").string());
  }

  CommandResult runAsMe(const char* program, const std::string& args) {
    return runShell(std::string("exec ") + Setpriv + " --reuid=63000 --regid=63000 --groups=63000" +
                    " env " + environment() + " " + quoted(program) + " " + args);
  }

  // The editor as the user: robot 1 randomized, then the quit that saves it.
  EditorProcess& editAndQuitAsMe() {
    EditorProcess& editor = startEditorAs();
    EXPECT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
    editor.typeLine("10");
    EXPECT_TRUE(editor.waitForText("WHICH ROBOT?"));
    editor.typeLine("1");
    EXPECT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
    editor.typeLine("13");
    EXPECT_EQ(editor.waitForExit(), 0) << editor.stderrText();
    return editor;
  }

  EditorProcess& startEditorAs() {
    editor_ = std::make_unique<EditorProcess>(
        Setpriv,
        std::vector<std::string>{"--reuid=63000", "--regid=63000", "--groups=63000",
                                 ZOZIZAVI_BINARY},
        folder(), folder().parent_path() / ("editor-stderr-" + std::to_string(++runs_) + ".txt"),
        Environment{"HOME=" + home_.string(), "XDG_STATE_HOME=" + (home_ / "state").string()});
    return *editor_;
  }

  fs::path home_ = folder().parent_path() / "home";
  fs::path otherHome_ = folder().parent_path() / "other";
  std::unique_ptr<EditorProcess> editor_;
  int runs_ = 0;
};

// A version "kept" at a fixed time, for what the other user plants.
constexpr const char* PlantedVersion = "ZARVDAT1.20200101-000000-000000.DAT";

// What the other user plants, what the user's programs must say about it, and which of them
// meet it (the others must run as if it were not there).
struct Planting {
  const char* what;
  std::function<void(PlantedFiles&, const fs::path& folder, const fs::path& otherHome,
                     const fs::path& home)>
      plant;
  const char* said;  // the words of the line that names what was left alone
  bool editorSays;   // the editor meets it at its start or its quit
  bool initSays;
  bool historySays;
  bool foreignHistory;  // the history beside the workspace is not the user's: nothing goes in
};

void plantLink(const fs::path& to, const fs::path& at) { fs::create_symlink(to, at); }

const Planting Plantings[] = {
    {"a history link to the other's folder",
     [](PlantedFiles&, const fs::path& folder, const fs::path& otherHome, const fs::path&) {
       fs::create_directory(otherHome / "versions");
       PlantedFiles::give(otherHome / "versions", Other, 0777);
       plantLink(otherHome / "versions", folder / ".zozizavi-history");
       PlantedFiles::give(folder / ".zozizavi-history", Other, 0);
     },
     "ignored .zozizavi-history: it is a symbolic link", true, false, true, true},
    {"a foreign history folder with a version that links to the secret",
     [](PlantedFiles&, const fs::path& folder, const fs::path&, const fs::path& home) {
       const fs::path history = folder / ".zozizavi-history";
       fs::create_directory(history);
       PlantedFiles::give(history, Other, 0777);
       plantLink(home / "notes.txt", history / PlantedVersion);
       PlantedFiles::give(history / PlantedVersion, Other, 0);
     },
     "ignored .zozizavi-history: it belongs to user 63001", true, false, true, true},
    {"a file of the other's in the history folder's place",
     [](PlantedFiles&, const fs::path& folder, const fs::path&, const fs::path&) {
       std::ofstream(folder / ".zozizavi-history") << "the other's own file";
       PlantedFiles::give(folder / ".zozizavi-history", Other, 0644);
     },
     "ignored .zozizavi-history: it is no folder", true, false, true, true},
    {"a version link planted in the user's own history folder that the group may write",
     [](PlantedFiles&, const fs::path& folder, const fs::path&, const fs::path& home) {
       const fs::path history = folder / ".zozizavi-history";
       fs::create_directory(history);
       PlantedFiles::give(history, Me, 0775);
       plantLink(home / "notes.txt", history / PlantedVersion);
       PlantedFiles::give(history / PlantedVersion, Other, 0);
     },
     "ignored .zozizavi-history/ZARVDAT1.20200101-000000-000000.DAT: it is a symbolic link",
     false, false, true, false},
    {"a temporary of a writer that has ended, the other's",
     [](PlantedFiles&, const fs::path& folder, const fs::path&, const fs::path&) {
       const pid_t ended = ::fork();
       if (ended == 0) ::_exit(0);
       ::waitpid(ended, nullptr, 0);
       const fs::path temporary = folder / (".ZARVDAT2.DAT." + std::to_string(ended) + ".0.tmp");
       std::ofstream(temporary) << "the other's own file";
       PlantedFiles::give(temporary, Other, 0644);
       // Without the sticky bit the user could remove it: only the check keeps it.
       PlantedFiles::give(folder, Other, 02775);
     },
     "it belongs to user 63001", true, true, false, false},
};

TEST_F(PlantedFiles, NothingTheOtherUserPlantsIsTrustedAndEachProgramGoesOn) {
  for (const Planting& planting : Plantings) {
    SCOPED_TRACE(planting.what);
    ASSERT_NO_FATAL_FAILURE(prepare());
    // The secret's bytes, the other's files and the workspace as the other planted them.
    planting.plant(*this, folder(), otherHome_, home_);
    const std::map<std::string, std::string> otherBefore = treeOf(otherHome_);
    const std::map<std::string, std::string> planted = [&] {
      std::map<std::string, std::string> entries = treeOf(folder());
      for (const char* name : {"ZARVDAT1.DAT", "ZARVDAT2.DAT", "ZRVMAX.DAT"}) entries.erase(name);
      return entries;
    }();
    const std::string original = readFile("ZARVDAT1.DAT");

    const auto expectSaid = [&](const std::string& text, bool says, const char* program) {
      if (says) {
        EXPECT_NE(text.find(planting.said), std::string::npos) << program << " said:\n" << text;
      } else {
        EXPECT_EQ(text.find("ignored"), std::string::npos) << program << " said:\n" << text;
      }
    };
    const CommandResult check = runAsMe(ZOZIZAVI_CHECK_BINARY, "");
    EXPECT_EQ(check.status, 0) << check.err;
    const CommandResult print = runAsMe(ZOZIZAVI_PRINT_BINARY, "ZARVDAT1.DAT");
    EXPECT_EQ(print.status, 0) << print.err;
    const CommandResult init = runAsMe(ZOZIZAVI_INIT_BINARY, "");
    EXPECT_EQ(init.status, 0) << init.err;
    expectSaid(init.err, planting.initSays, "zozizavi-init");

    EditorProcess& editor = editAndQuitAsMe();
    expectSaid(editor.stderrText(), planting.editorSays, "zozizavi");
    const std::string randomized = readFile("ZARVDAT1.DAT");
    EXPECT_NE(randomized, original) << "the quit did not save robot 1";

    const CommandResult listed = runAsMe(ZOZIZAVI_HISTORY_BINARY, "");
    EXPECT_EQ(listed.status, 0) << listed.err;
    expectSaid(listed.err, planting.historySays, "zozizavi-history");
    EXPECT_NE(listed.out.find("ZARVDAT1.DAT\n    1  "), std::string::npos) << listed.out;
    // The version the quit kept comes back, and nothing of the planted one.
    const CommandResult restored = runAsMe(ZOZIZAVI_HISTORY_BINARY, "--restore ZARVDAT1.DAT");
    EXPECT_EQ(restored.status, 0) << restored.err;
    EXPECT_EQ(readFile("ZARVDAT1.DAT"), original);
    struct stat restoredInfo {};
    EXPECT_EQ(::stat((folder() / "ZARVDAT1.DAT").c_str(), &restoredInfo), 0);
    EXPECT_EQ(restoredInfo.st_mode & 07777, 0664u) << "the restore changed the file's mode";
    // The randomized robot is version 1 now; the planted one is no version to compare.
    const CommandResult diff = runAsMe(ZOZIZAVI_HISTORY_BINARY, "--diff ZARVDAT1.DAT");
    EXPECT_EQ(diff.status, 1) << diff.err;
    expectSaid(diff.err, planting.historySays, "zozizavi-history --diff");
    EXPECT_EQ(diff.out.find("secret"), std::string::npos) << diff.out;
    const CommandResult planted2 = runAsMe(ZOZIZAVI_HISTORY_BINARY, "--restore ZARVDAT1.DAT 3");
    EXPECT_EQ(planted2.status, 1) << planted2.out;
    EXPECT_EQ(readFile("ZARVDAT1.DAT"), original);

    // No byte of the user's went to the other, the secret is as it was, and what the other
    // planted is there as planted.
    EXPECT_EQ(readFile("../home/notes.txt"), Secret);
    EXPECT_EQ(treeOf(otherHome_), otherBefore);
    std::map<std::string, std::string> after = treeOf(folder());
    for (const auto& [name, bytes] : planted) {
      if (name == ".zozizavi-history" && bytes == "(a folder)") continue;
      EXPECT_EQ(after[name], bytes) << name;
    }
    struct stat info {};
    EXPECT_EQ(::stat((home_ / "notes.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    if (planting.foreignHistory) {
      for (const auto& [name, bytes] : after) {
        if (name.starts_with(".zozizavi-history")) {
          EXPECT_EQ(planted.count(name), 1u) << name << " was put into the other's folder";
        }
      }
    }
  }
}

}  // namespace
}  // namespace e2e
