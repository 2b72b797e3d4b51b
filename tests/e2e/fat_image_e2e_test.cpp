// The editor on a FAT image mounted through FUSE (fusefat), run by an ordinary user: every
// file there looks owned by root, yet a quit saves a robot that grows, and a quit killed in
// the middle leaves each file whole at the next start. Needs root, /dev/fuse, mkfs.fat
// (dosfstools) and fusefat; skips with a line without them.
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "harness.h"
#include "support/plain_files.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

class FatImageEditor : public E2eTest {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a FAT image through FUSE";
    if (::access("/dev/fuse", R_OK | W_OK) != 0) GTEST_SKIP() << "no /dev/fuse";
    if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no setpriv";
    fs::permissions(folder().parent_path(), fs::perms::owner_all | fs::perms::others_exec);
    mount_ = folder() / "mnt";
    fs::create_directory(mount_);
    const fs::path image = folder() / "fat.img";
    std::string why;
    const std::string commands = fatImageCommands(image, mount_, why);
    if (commands.empty()) GTEST_SKIP() << why;
    if (std::system(commands.c_str()) != 0) GTEST_SKIP() << "fusefat could not mount the image";
    mounted_ = true;
    fs::permissions(folder(), fs::perms::owner_all | fs::perms::others_exec);
    workspace_ = mount_ / "ws";
    fs::create_directory(workspace_);
    writeAll(workspace_ / "ZRVMAX.DAT", "2\r\n");
    writeAll(workspace_ / "ZARVDAT1.DAT", shortRecord());
    writeAll(workspace_ / "ZARVDAT2.DAT", shortRecord());
  }
  void TearDown() override {
    editor_.reset();
    if (mounted_) ::umount2(mount_.c_str(), MNT_DETACH);
    E2eTest::TearDown();
  }

  // The default robot's hardware behind an empty program, all on one line: once choice 1
  // restored the default program, the quit's record is longer.
  static std::string shortRecord() {
    std::string text;
    for (int cell = 0; cell < 144; ++cell) text += "0,";
    return text + "2,1,3,3,100";
  }
  static void changeBothRobots(EditorProcess& editor) {
    restoreDefaultProgram(editor, 1);
    restoreDefaultProgram(editor, 2);
  }

  EditorProcess& startAsUser() {
    ++runs_;
    editor_ = std::make_unique<EditorProcess>(
        "/usr/bin/setpriv",
        std::vector<std::string>{"--reuid=62002", "--regid=62002", "--clear-groups",
                                 ZOZIZAVI_BINARY},
        workspace_, folder().parent_path() / ("fat-" + std::to_string(runs_) + ".txt"),
        Environment{"HOME=/nonexistent", "XDG_STATE_HOME=/nonexistent"});
    return *editor_;
  }

  fs::path mount_;
  fs::path workspace_;
  bool mounted_ = false;
  std::unique_ptr<EditorProcess> editor_;
  int runs_ = 0;
};

TEST_F(FatImageEditor, AQuitSavesRobotsThatGrow) {
  EditorProcess& editor = startAsUser();
  changeBothRobots(editor);
  editor.typeLine("13");
  EXPECT_EQ(editor.waitForExit(), 0) << editor.stderrText();
  EXPECT_EQ(readAll(workspace_ / "ZARVDAT1.DAT"), defaultRobotRecord());
  EXPECT_EQ(readAll(workspace_ / "ZARVDAT2.DAT"), defaultRobotRecord());
}

// A SIGKILL the moment the quit's first new file appears, then a start and a quit: every
// file is whole at each step.
TEST_F(FatImageEditor, AKilledQuitComesBackWhole) {
  EditorProcess& editor = startAsUser();
  changeBothRobots(editor);
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ::inotify_add_watch(watch, workspace_.c_str(), IN_CREATE);
  editor.typeLine("13");
  editor.readOutput(milliseconds(0));
  pollfd ready{watch, POLLIN, 0};
  const bool seen = ::poll(&ready, 1, 5000) > 0;
  editor.sendSignal(SIGKILL);
  ::close(watch);
  // On a loaded machine the quit may be done before the signal arrives: whole files either way.
  const int status = editor.waitForExit();
  EXPECT_TRUE(status == 128 + SIGKILL || status == 0) << status;
  if (!seen) std::printf("no new file was seen on the image before the kill\n");
  for (const char* name : {"ZARVDAT1.DAT", "ZARVDAT2.DAT"}) {
    const std::string bytes = readAll(workspace_ / name);
    EXPECT_TRUE(bytes == shortRecord() || bytes == defaultRobotRecord()) << name << ":\n" << bytes;
  }
  EditorProcess& next = startAsUser();
  changeBothRobots(next);
  next.typeLine("13");
  EXPECT_EQ(next.waitForExit(), 0) << next.stderrText();
  EXPECT_EQ(readAll(workspace_ / "ZARVDAT1.DAT"), defaultRobotRecord());
  EXPECT_EQ(readAll(workspace_ / "ZARVDAT2.DAT"), defaultRobotRecord());
}

}  // namespace
}  // namespace e2e
