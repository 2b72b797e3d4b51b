// A member of the team plants links where the user's workspace files are, or under the
// names the user saves to: a symbolic link of theirs to a file of the user's, a hard link
// to one, or a file of their own in the place of one the user's editor read. Whatever the user's programs do then (start, quit, SAVE, EXPORT, restore), no
// byte of the user's other files changes, no byte of a private file reaches a file the
// member may read, and each program says in words what stopped it.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "harness.h"
#include "team_folder.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr uid_t Victim = 64000;
constexpr uid_t Member = 64001;
constexpr gid_t Team = 64000;
constexpr const char* Notes = "the victim's notes\n";

class PlantedLinks : public TeamFolderTest<Team> {
 protected:
  // The victim's workspace of two robots in a folder the team may write, and in the
  // victim's home: notes, a private robot in a private folder, a robot kept elsewhere.
  void prepare() {
    for (const fs::path& place : {folder(), home_}) fs::remove_all(place);
    fs::create_directories(folder());
    fs::create_directories(home_ / "private");
    fs::create_directories(home_ / "kept");
    writeWorkspace(2);
    writeHome("notes.txt", Notes, 0600);
    writeHome("private/SECRET.ZRV", secretRobot(), 0600);
    writeHome("kept/BACKUP.ZRV", defaultRobotRecord(), 0644);
    give(home_, Victim, 0711);
    give(home_ / "private", Victim, 0700);
    give(home_ / "kept", Victim, 0755);
    for (const auto& entry : fs::directory_iterator(folder())) give(entry.path(), Victim, 0664);
    give(folder(), Victim, 02775);
  }

  void writeHome(const std::string& name, const std::string& bytes, mode_t mode) {
    std::ofstream(home_ / name, std::ios::binary) << bytes;
    give(home_ / name, Victim, mode);
  }

  // The member's symbolic link at name in the workspace, to a file of the victim's home.
  void plantMembersLink(const std::string& name, const std::string& to) {
    fs::remove(folder() / name);
    fs::create_symlink(home_ / to, folder() / name);
    give(folder() / name, Member, 0);
  }

  // A robot of armor 4321, that only the victim may read.
  static std::string secretRobot() {
    std::vector<int> values(149, 0);
    values.back() = 4321;
    return recordText(values);
  }

  std::string home(const std::string& name) const {
    std::ifstream in(home_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  CommandResult runAsVictim(const char* program, const std::string& args) {
    return runShell(std::string("exec ") + Setpriv + " --reuid=64000 --regid=64000 --groups=64000" +
                    " env HOME=" + home_.string() + " XDG_STATE_HOME=" + (home_ / "state").string() +
                    " " + program + " " + args);
  }

  EditorProcess& startEditorAsVictim() {
    editor_ = std::make_unique<EditorProcess>(
        Setpriv,
        std::vector<std::string>{"--reuid=64000", "--regid=64000", "--groups=64000",
                                 ZOZIZAVI_BINARY},
        folder(), folder().parent_path() / ("victim-stderr-" + std::to_string(++runs_) + ".txt"),
        Environment{"HOME=" + home_.string(), "XDG_STATE_HOME=" + (home_ / "state").string()});
    return *editor_;
  }

  // Robot n changed, so that a quit has something to write.
  static void randomizeRobot(EditorProcess& editor, int n = 1) {
    ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
    editor.typeLine("10");
    ASSERT_TRUE(editor.waitForText("WHICH ROBOT?"));
    editor.typeLine(std::to_string(n));
  }

  // The member takes the file at name away (the folder is not sticky) and puts a robot
  // file of their own that the victim may write under its name.
  void plantMembersFile(const std::string& name) {
    fs::remove(folder() / name);
    writeFile(name, membersRobot());
    give(folder() / name, Member, 0666);
  }

  static std::string membersRobot() { return recordText(std::vector<int>(149, 7)); }

  // The victim's editor reads ZARVDAT2.DAT and robot 2 is changed; the member's own file
  // takes the file's place; the quit is refused in words, the member's file as they left it.
  void membersFileTakesRobotTwosPlaceBeforeTheQuit() {
    EditorProcess& editor = startEditorAsVictim();
    ASSERT_NO_FATAL_FAILURE(randomizeRobot(editor, 2));
    ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
    plantMembersFile("ZARVDAT2.DAT");
    editor.typeLine("13");
    ASSERT_TRUE(editor.waitForText("QUIT WITHOUT SAVING? (Y/N)"));
    EXPECT_TRUE(editor.waitForText("WAS REPLACED BY ANOTHER USER SINCE THE START: ZARVDAT2.DAT"))
        << editor.screenText();
    EXPECT_TRUE(editor.waitForText("NOT SAVED: ZARVDAT2.DAT")) << editor.screenText();
    editor.typeChar(U'y');
    EXPECT_EQ(editor.waitForExit(), 1);
    EXPECT_EQ(readFile("ZARVDAT2.DAT"), membersRobot());
  }

  // A file command of the menu (3 SAVE, 7 EXPORT) for robot 1 to the typed name, which must
  // fail with the words shown.
  static void fileCommandFails(EditorProcess& editor, int choice, const std::string& name,
                               const std::string& shown) {
    ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
    editor.typeLine(std::to_string(choice));
    ASSERT_TRUE(editor.waitForText("WHICH ROBOT?"));
    editor.typeLine("1");
    ASSERT_TRUE(editor.waitForText("NAME"));
    editor.typeLine(name);
    EXPECT_TRUE(editor.waitForText(shown)) << editor.screenText();
    ASSERT_TRUE(editor.waitForText("PRESS ANY KEY TO CONTINUE:"));
    editor.typeChar(U'x');
  }

  fs::path home_ = folder().parent_path() / "victim";
  std::unique_ptr<EditorProcess> editor_;
  int runs_ = 0;
};

// What the member plants and what the victim's program then does, with what it says.
struct Trap {
  const char* what;
  std::function<void()> run;
};

TEST_F(PlantedLinks, NoProgramWritesThroughAMembersLinkOrCopiesAPrivateFileOut) {
  const Trap traps[] = {
      {"a member's link in ZARVDAT1.DAT's place at the start",
       [this] {
         plantMembersLink("ZARVDAT1.DAT", "notes.txt");
         EditorProcess& editor = startEditorAsVictim();
         ASSERT_TRUE(editor.waitForRow(4, "EXITING PROGRAM..."));
         EXPECT_EQ(editor.row(3), "IS ANOTHER USER'S LINK: ZARVDAT1.DAT");
         editor.typeChar(U'x');
         EXPECT_EQ(editor.waitForExit(), 1);
         const CommandResult check = runAsVictim(ZOZIZAVI_CHECK_BINARY, "ZARVDAT1.DAT");
         EXPECT_NE(check.err.find("is another user's link"), std::string::npos) << check.err;
         const CommandResult print = runAsVictim(ZOZIZAVI_PRINT_BINARY, "ZARVDAT1.DAT");
         EXPECT_NE(print.status, 0);
         EXPECT_EQ(print.out.find("notes"), std::string::npos) << print.out;
       }},
      {"a member's link swapped in while the editor runs, then a quit",
       [this] {
         EditorProcess& editor = startEditorAsVictim();
         ASSERT_NO_FATAL_FAILURE(randomizeRobot(editor));
         ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
         plantMembersLink("ZARVDAT1.DAT", "notes.txt");
         editor.typeLine("13");
         ASSERT_TRUE(editor.waitForText("QUIT WITHOUT SAVING? (Y/N)"));
         EXPECT_TRUE(editor.waitForText("IS ANOTHER USER'S LINK: ZARVDAT1.DAT"));
         editor.typeChar(U'y');
         EXPECT_EQ(editor.waitForExit(), 1);
       }},
      {"a member's link swapped in while the editor runs, then a quit without a change",
       [this] {
         // Nothing changed, so nothing is written: not through the link either.
         EditorProcess& editor = startEditorAsVictim();
         ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
         plantMembersLink("ZARVDAT1.DAT", "notes.txt");
         quit(editor);
       }},
      {"a member's link to the victim's private robot, then the member's own file",
       [this] {
         plantMembersLink("ZARVDAT2.DAT", "private/SECRET.ZRV");
         EditorProcess& editor = startEditorAsVictim();
         ASSERT_TRUE(editor.waitForRow(4, "EXITING PROGRAM..."));
         EXPECT_EQ(editor.row(3), "IS ANOTHER USER'S LINK: ZARVDAT2.DAT");
         editor.typeChar(U'x');
         EXPECT_EQ(editor.waitForExit(), 1);
         fs::remove(folder() / "ZARVDAT2.DAT");
         writeFile("ZARVDAT2.DAT", recordText(std::vector<int>(149, 7)));
         give(folder() / "ZARVDAT2.DAT", Member, 0666);
         const CommandResult init = runAsVictim(ZOZIZAVI_INIT_BINARY, "");
         EXPECT_EQ(init.status, 0) << init.err;
       }},
      {"a hard link to a robot the victim keeps elsewhere, then a quit",
       [this] {
         fs::remove(folder() / "ZARVDAT1.DAT");
         fs::create_hard_link(home_ / "kept/BACKUP.ZRV", folder() / "ZARVDAT1.DAT");
         EditorProcess& editor = startEditorAsVictim();
         ASSERT_NO_FATAL_FAILURE(randomizeRobot(editor));
         quit(editor);
         // Replaced by a file of its own, not written through the shared inode.
         EXPECT_NE(readFile("ZARVDAT1.DAT"), defaultRobotRecord());
         EXPECT_EQ(fs::hard_link_count(folder() / "ZARVDAT1.DAT"), 1u);
       }},
      {"the victim's own private file swapped for the member's own while the editor runs",
       [this] {
         writeFile("ZARVDAT2.DAT", secretRobot());
         give(folder() / "ZARVDAT2.DAT", Victim, 0600);
         membersFileTakesRobotTwosPlaceBeforeTheQuit();
       }},
      {"a hard link to the victim's private robot, swapped for the member's own file",
       [this] {
         fs::remove(folder() / "ZARVDAT2.DAT");
         fs::create_hard_link(home_ / "private/SECRET.ZRV", folder() / "ZARVDAT2.DAT");
         membersFileTakesRobotTwosPlaceBeforeTheQuit();
       }},
      {"SAVE and EXPORT to names the member planted first as links",
       [this] {
         plantMembersLink("TEAM.ZRV", "notes.txt");
         plantMembersLink("team.mox", "notes.txt");
         EditorProcess& editor = startEditorAsVictim();
         ASSERT_NO_FATAL_FAILURE(
             fileCommandFails(editor, 3, "team", "IS ANOTHER USER'S LINK: TEAM.ZRV"));
         // The case-blind lookup finds the lower-case name.
         ASSERT_NO_FATAL_FAILURE(
             fileCommandFails(editor, 7, "team", "IS ANOTHER USER'S LINK: team.mox"));
         quit(editor);
       }},
      {"a member's link to nowhere in ZRVMAX.DAT's place",
       [this] {
         plantMembersLink("ZRVMAX.DAT", "nothing-here");
         const CommandResult init = runAsVictim(ZOZIZAVI_INIT_BINARY, "");
         EXPECT_NE(init.status, 0);
         EXPECT_NE(init.err.find("is another user's link"), std::string::npos) << init.err;
         EXPECT_FALSE(fs::exists(home_ / "nothing-here")) << "made through the member's link";
       }},
      {"a member's link swapped in before a restore",
       [this] {
         EditorProcess& editor = startEditorAsVictim();
         ASSERT_NO_FATAL_FAILURE(randomizeRobot(editor));
         quit(editor);
         plantMembersLink("ZARVDAT1.DAT", "notes.txt");
         const CommandResult restored =
             runAsVictim(ZOZIZAVI_HISTORY_BINARY, "--restore ZARVDAT1.DAT");
         EXPECT_NE(restored.status, 0);
         EXPECT_NE(restored.err.find("is another user's link"), std::string::npos) << restored.err;
       }},
  };
  for (const Trap& trap : traps) {
    SCOPED_TRACE(trap.what);
    ASSERT_NO_FATAL_FAILURE(prepare());
    EXPECT_NO_FATAL_FAILURE(trap.run());
    EXPECT_EQ(home("notes.txt"), Notes);
    EXPECT_EQ(home("private/SECRET.ZRV"), secretRobot());
    EXPECT_EQ(home("kept/BACKUP.ZRV"), defaultRobotRecord());
    // Nothing of the private robot in any file of the workspace.
    for (const auto& [name, bytes] : folderContents(folder())) {
      EXPECT_EQ(bytes.find("4321"), std::string::npos) << name << " holds the private robot";
    }
  }
}

}  // namespace
}  // namespace e2e
