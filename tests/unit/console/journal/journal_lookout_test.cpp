// Which files named on a command line are looked at for a save cut short: any in a folder
// that holds a journal, any link, any name not there as given, and every one while the
// state folder holds a journal; no other.
#include "console/journal/journal_lookout.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/state_folder.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* AJournal = ".zozizavi-journal.64768.1234";

// Two folders with a ROBOT.ZRV each: "plain", and "journal" beside a journal's name.
void plainAndJournalFolders(TempFolder& folder) {
  fs::create_directory("plain");
  fs::create_directory("journal");
  folder.write("plain/ROBOT.ZRV", "1\r\n");
  folder.write("journal/ROBOT.ZRV", "1\r\n");
  folder.write(std::string("journal/") + AJournal, "");
}

TEST(JournalLookout, OnlyAFileThatMayHaveAJournalIsLookedAtForOne) {
  TempFolder folder;
  StateFolder state;
  plainAndJournalFolders(folder);
  folder.write("plain/.zozizavi-history", "");  // hidden, but no journal
  ASSERT_EQ(symlink("ROBOT.ZRV", "plain/LINK.ZRV"), 0);
  const struct {
    const char* name;
    bool may;
  } cases[] = {{"plain/ROBOT.ZRV", false}, {"journal/ROBOT.ZRV", true},
               {"plain/LINK.ZRV", true},   {"plain/robot.zrv", true},
               {"missing/ROBOT.ZRV", true}, {"plain/ROBOT.ZRV", false}};
  for (const auto& c : cases) EXPECT_EQ(mayHaveInterruptedRewrite(c.name), c.may) << c.name;
}

// A journal in the state folder may be any file's.
TEST(JournalLookout, AJournalInTheStateFolderMayBeAnyFilesOwn) {
  TempFolder folder;
  StateFolder state;
  fs::create_directories(state.journals());
  folder.write("ROBOT.ZRV", "1\r\n");
  std::ofstream(state.journals() / AJournal) << "";
  EXPECT_TRUE(mayHaveInterruptedRewrite("ROBOT.ZRV"));
}

// The same name from another current folder is another file: what was found for one
// folder is not taken for the other.
TEST(JournalLookout, TheSameNameFromAnotherFolderIsLookedAtAnew) {
  TempFolder folder;
  StateFolder state;
  plainAndJournalFolders(folder);
  ASSERT_EQ(::chdir("plain"), 0);
  EXPECT_FALSE(mayHaveInterruptedRewrite("ROBOT.ZRV"));
  ASSERT_EQ(::chdir("../journal"), 0);
  EXPECT_TRUE(mayHaveInterruptedRewrite("ROBOT.ZRV"));
  ASSERT_EQ(::chdir(".."), 0);
}

}  // namespace
