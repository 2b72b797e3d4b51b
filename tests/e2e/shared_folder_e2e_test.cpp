// A folder two users share on purpose (a group folder, setgid and sticky): what one of them
// plants under the journal's name of the other's robot is never applied by the editor,
// zozizavi-check or zozizavi-init run by the other. No byte of the victim's files changes,
// each program goes on and names what it left alone, and a save is never blocked by it.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "console/journal/journal_format.h"
#include "harness.h"
#include "team_folder.h"
#include "support/ended_process.h"
#include "support/folder_facts.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The two members of the group: the victim, whose workspace it is, and the other.
constexpr uid_t Victim = 62000;
constexpr uid_t Other = 62001;
constexpr gid_t Team = 62000;
constexpr const char* AsVictim = "--reuid=62000";

class SharedFolder : public TeamFolderTest<Team> {
 protected:
  void SetUp() override {
    TeamFolderTest::SetUp();
    home_ = folder().parent_path() / "victim-home";
    state_ = home_ / "state";
  }

  // The shared folder with the victim's workspace of two robots, ZARVDAT1.DAT with a second
  // name (which a save here replaces rather than rewrites in place), and the victim's
  // private notes outside it.
  void makeWorkspace() {
    fs::remove_all(folder());
    fs::remove_all(home_);
    fs::create_directories(folder());
    fs::create_directories(state_);
    writeMaxFile("2");
    writeFile("ZARVDAT1.DAT", defaultRobotRecord());
    writeFile("ZARVDAT2.DAT", defaultRobotRecord());
    fs::create_hard_link(folder() / "ZARVDAT1.DAT", folder() / "COPY1.DAT");
    std::ofstream(home_ / "notes.txt") << "the victim's notes\n";
    for (const auto& entry : fs::directory_iterator(folder())) give(entry.path(), Victim, 0644);
    give(home_ / "notes.txt", Victim, 0600);
    give(state_, Victim, 0700);
    give(home_, Victim, 0711);
    give(folder(), Victim, 03775);
  }

  std::string journalNameFor(const std::string& name) const {
    struct stat info {};
    EXPECT_EQ(::stat((folder() / name).c_str(), &info), 0);
    return journalNameOf(info.st_dev, info.st_ino);
  }

  // The victim's files, byte for byte.
  std::vector<std::string> victimFiles() const {
    return {readFile("ZARVDAT1.DAT"), readFile("ZARVDAT2.DAT"), readFile("ZRVMAX.DAT"),
            readWholeFile(home_ / "notes.txt")};
  }

  std::string asVictim(const std::string& program) const {
    return std::string("/usr/bin/setpriv ") + AsVictim +
           " --regid=62000 --groups=62000 env HOME=" + home_.string() +
           " XDG_STATE_HOME=" + state_.string() + " " + program;
  }

  EditorProcess& startEditorAsVictim() {
    editor_ = std::make_unique<EditorProcess>(
        "/usr/bin/setpriv",
        std::vector<std::string>{AsVictim, "--regid=62000", "--groups=62000", ZOZIZAVI_BINARY},
        folder(), folder().parent_path() / "victim-stderr.txt",
        Environment{"HOME=" + home_.string(), "XDG_STATE_HOME=" + state_.string()});
    return *editor_;
  }

  static std::string readWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The new content a planted journal would put in place: armor 9999.
  static std::string plantedRobot() {
    const std::string record = recordText(std::vector<int>(149, 0));
    return record.substr(0, record.size() - 3) + "9999\r\n";
  }

  fs::path home_;
  fs::path state_;
  std::unique_ptr<EditorProcess> editor_;
};

std::string formatOneJournal(long writer, const struct stat& info, const std::string& path,
                             const std::string& content) {
  return "zozizavi journal\n" + std::to_string(writer) + "\n" + std::to_string(info.st_dev) + " " +
         std::to_string(info.st_ino) + "\n" + std::to_string(path.size()) + "\n" + path + "\n" +
         std::to_string(content.size()) + "\n" + content + "\nend\n";
}

struct Planted {
  const char* label;
  // Puts the planted file under the journal's name journal of ZARVDAT1.DAT.
  std::function<void(const fs::path& journal)> plant;
  const char* why;  // what the programs say of it
  bool onlyOnce;    // the victim's own damaged journal is set aside by the first program
};

TEST_F(SharedFolder, PlantedJournalsChangeNoByteAndAreNamedByEveryProgram) {
  const std::vector<Planted> cases = {
      {"aimed outside the workspace",
       [this](const fs::path& journal) {
         const fs::path notes = home_ / "notes.txt";
         std::ofstream(journal) << formatOneJournal(endedProcess(), statOf(notes), notes,
                                                    plantedRobot());
         SharedFolder::give(journal, Other, 0600);
       },
       "it belongs to user 62001", false},
      {"aimed at a robot",
       [this](const fs::path& journal) {
         std::ofstream(journal) << journalText(endedProcess(), statOf(folder() / "ZARVDAT2.DAT"),
                                               {}, "ZARVDAT2.DAT", plantedRobot());
         SharedFolder::give(journal, Other, 0600);
       },
       "it belongs to user 62001", false},
      {"naming a live process",
       [this](const fs::path& journal) {
         std::ofstream(journal) << journalText(1, statOf(folder() / "ZARVDAT1.DAT"), {},
                                               "ZARVDAT1.DAT", plantedRobot());
         SharedFolder::give(journal, Other, 0600);
       },
       "it belongs to user 62001", false},
      {"a link",
       [this](const fs::path& journal) {
         const fs::path real = folder() / "real-journal";
         std::ofstream(real) << journalText(endedProcess(), statOf(folder() / "ZARVDAT1.DAT"), {},
                                            "ZARVDAT1.DAT", plantedRobot());
         SharedFolder::give(real, Other, 0600);
         fs::create_symlink(real, journal);
         SharedFolder::give(journal, Other, 0777);
       },
       "it is a symbolic link", false},
      {"a FIFO",
       [](const fs::path& journal) {
         ASSERT_EQ(::mkfifo(journal.c_str(), 0600), 0);
         SharedFolder::give(journal, Other, 0600);
       },
       "it is no plain file", false},
      {"another owner's",
       [this](const fs::path& journal) {
         std::ofstream(journal) << journalText(endedProcess(), statOf(folder() / "ZARVDAT1.DAT"),
                                               {}, "ZARVDAT1.DAT", plantedRobot());
         SharedFolder::give(journal, Other, 0600);
       },
       "it belongs to user 62001", false},
      {"a bad checksum",
       [this](const fs::path& journal) {
         std::string text = journalText(endedProcess(), statOf(folder() / "ZARVDAT1.DAT"), {},
                                        "ZARVDAT1.DAT", plantedRobot());
         text[text.find("9999")] = '7';
         std::ofstream(journal) << text;
         SharedFolder::give(journal, Victim, 0600);
       },
       "its checksum or its fields do not match; kept as ", true},
      {"the victim's own, over a save another member made in place since",
       [this](const fs::path& journal) {
         // The save it stands for began from other bytes than the file holds now.
         const std::string before = recordText(std::vector<int>(149, 1));
         const OldBytes old{before.size(), before, 0};
         std::ofstream(journal) << journalText(endedProcess(), statOf(folder() / "ZARVDAT1.DAT"),
                                               {}, "ZARVDAT1.DAT", plantedRobot(), &old);
         SharedFolder::give(journal, Victim, 0600);
       },
       "its file was saved again since; kept as ", true},
  };
  for (const Planted& c : cases) {
    SCOPED_TRACE(c.label);
    makeWorkspace();
    const std::string journal = journalNameFor("ZARVDAT1.DAT");
    c.plant(folder() / journal);
    const std::vector<std::string> before = victimFiles();
    const std::string said = "ignored " + journal + ": " + c.why;

    const CommandResult check = runShell(asVictim(ZOZIZAVI_CHECK_BINARY));
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_NE(check.err.find("zozizavi-check: " + said), std::string::npos) << check.err;
    EXPECT_EQ(victimFiles(), before);

    const CommandResult init = runShell(asVictim(ZOZIZAVI_INIT_BINARY));
    EXPECT_EQ(init.status, 0) << init.err;
    EXPECT_EQ(init.err.find("zozizavi-init: " + said) != std::string::npos, !c.onlyOnce)
        << init.err;
    EXPECT_EQ(victimFiles(), before);

    // The editor shows it on row 25 of the first menu, and its quit saves: the journal of
    // ZARVDAT1.DAT, rewritten in place, goes to the state folder.
    EditorProcess& editor = startEditorAsVictim();
    ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
    if (!c.onlyOnce) {
      std::string shown = said;
      for (char& ch : shown) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      EXPECT_TRUE(editor.waitForRow(25, shown));
    }
    editor.typeLine("13");
    EXPECT_EQ(editor.waitForExit(), 0) << editor.stderrText();
    EXPECT_EQ(victimFiles(), before);
    EXPECT_TRUE(fs::exists(fs::symlink_status(folder() / journal)) || c.onlyOnce)
        << "another user's file is never removed";
  }
}

// A member's journal of their own robot, cut short by a kill, in a group folder that is not
// sticky: the other member's start completes it, as its owner could have written the robot
// anyway, and removes it; the robot is whole for everyone.
TEST_F(SharedFolder, AMembersJournalOfTheirOwnRobotIsCompletedByTheOther) {
  makeWorkspace();
  give(folder(), Victim, 02775);
  give(folder() / "ZARVDAT1.DAT", Other, 0664);
  writeFile("ZARVDAT1.DAT", "61,17");
  const std::string journal = journalNameFor("ZARVDAT1.DAT");
  writeFile(journal, journalText(endedProcess(), statOf(folder() / "ZARVDAT1.DAT"), {},
                                 "ZARVDAT1.DAT", defaultRobotRecord()));
  give(folder() / journal, Other, 0640);
  const CommandResult check = runShell(asVictim(ZOZIZAVI_CHECK_BINARY));
  EXPECT_EQ(check.err,
            "zozizavi-check: ZARVDAT1.DAT: the save that was cut short has been completed\n");
  EXPECT_EQ(check.status, 0);
  EXPECT_EQ(readFile("ZARVDAT1.DAT"), defaultRobotRecord());
  EXPECT_FALSE(fileExists(journal));
}

// The same in a sticky folder of a third user's, where the other member may not remove the
// journal: its save recorded the bytes it began from, so completing it again is harmless and
// the member completes it; later starts find the robot saved and say nothing.
TEST_F(SharedFolder, AMembersJournalInAStickyFolderIsCompletedWhereItCannotBeRemoved) {
  makeWorkspace();
  give(folder() / "ZARVDAT1.DAT", Other, 0666);
  const std::string before = "61,17";
  writeFile("ZARVDAT1.DAT", before);
  const std::string journal = journalNameFor("ZARVDAT1.DAT");
  const OldBytes old{before.size(), before, 0};
  writeFile(journal, journalText(endedProcess(), statOf(folder() / "ZARVDAT1.DAT"), {},
                                 "ZARVDAT1.DAT", defaultRobotRecord(), &old));
  give(folder() / journal, Other, 0644);
  give(folder(), 62002, 03777);
  const CommandResult check = runShell(asVictim(ZOZIZAVI_CHECK_BINARY));
  EXPECT_EQ(check.err,
            "zozizavi-check: ZARVDAT1.DAT: the save that was cut short has been completed\n");
  EXPECT_EQ(readFile("ZARVDAT1.DAT"), defaultRobotRecord());
  EXPECT_TRUE(fileExists(journal)) << "the other member's journal is theirs to remove";
  const CommandResult again = runShell(asVictim(ZOZIZAVI_CHECK_BINARY));
  EXPECT_EQ(again.err, "");
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(readFile("ZARVDAT1.DAT"), defaultRobotRecord());
}

}  // namespace
}  // namespace e2e
