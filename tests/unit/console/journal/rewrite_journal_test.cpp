// The start-up recovery of rewrites in place cut short, from journals as a killed writer
// leaves them; the ending signals held back while a file is rewritten.
#include "console/journal/rewrite_journal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/files/file_system_calls.h"
#include "console/files/working_folder.h"
#include "console/saving/number_file_writer.h"
#include "support/ended_process.h"
#include "support/file_system_calls_override.h"
#include "support/folder_facts.h"
#include "support/no_versions.h"
#include "support/state_folder.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::string journalNameFor(const std::string& file) {
  const struct stat info = statOf(file);
  return ".zozizavi-journal." + std::to_string(info.st_dev) + "." + std::to_string(info.st_ino);
}

// A journal as the writer makes it, for the file at the absolute path, cut to keep bytes
// (all of it when npos).
std::string journalText(pid_t writer, const std::string& file, const std::string& content,
                        std::size_t keep = std::string::npos) {
  const struct stat info = statOf(file);
  const std::string path = fs::absolute(file).lexically_normal().string();
  std::string text = "zozizavi journal\n" + std::to_string(writer) + "\n" +
                     std::to_string(info.st_dev) + " " + std::to_string(info.st_ino) + "\n" +
                     std::to_string(path.size()) + "\n" + path + "\n" +
                     std::to_string(content.size()) + "\n" + content + "\nend\n";
  return text.substr(0, keep);
}

const std::string oldBytes = "1,2,3";  // no line end: new bytes behind it would join its item
const std::string newBytes = "61\r\n17\r\n";

// Where the journal lies and whose it is decide what the start does with it.
TEST(Recovery, CompletesWholeJournalsOfEndedWritersAndDropsTheUseless) {
  struct Case {
    const char* label;
    bool ownWriterRuns;     // the writer still runs (process 1 stands for it)
    std::size_t keep;       // bytes of the journal on disk
    bool fileReplaced;      // another file has taken the name since
    const char* expectedFile;
    bool journalStays;
    bool told;
  };
  const Case cases[] = {
      {"whole journal of an ended writer", false, std::string::npos, false, "new", false, true},
      {"cut short in the content", false, 60, false, "old", false, false},
      {"cut short in the first line", false, 5, false, "old", false, false},
      {"empty", false, 0, false, "old", false, false},
      {"of a writer that still runs", true, std::string::npos, false, "old", true, false},
      {"for a file replaced since", false, std::string::npos, true, "old", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    const StateFolder state;
    folder.write("ZARVDAT1.DAT", oldBytes);
    const std::string journal = journalNameFor("ZARVDAT1.DAT");
    folder.write(journal, journalText(c.ownWriterRuns ? 1 : endedProcess(), "ZARVDAT1.DAT",
                                      newBytes, c.keep));
    if (c.fileReplaced) {
      fs::rename("ZARVDAT1.DAT", "OLD.DAT");
      folder.write("ZARVDAT1.DAT", oldBytes);
      fs::remove("OLD.DAT");
    }
    const std::vector<RecoveredRewrite> recovered = recoverInterruptedRewrites({"ZARVDAT1.DAT"});
    EXPECT_EQ(folder.read("ZARVDAT1.DAT"), std::string(c.expectedFile) == "new" ? newBytes : oldBytes);
    EXPECT_EQ(fs::exists(journal), c.journalStays);
    ASSERT_EQ(recovered.size(), c.told ? 1u : 0u);
    if (c.told) {
      EXPECT_EQ(recovered[0].errorCode, 0);
      EXPECT_EQ(recoveryLine(recovered[0]),
                "ZARVDAT1.DAT: the save that was cut short has been completed");
    }
  }
}

// The journal may lie beside a link's target in another folder, in the state folder, or
// beside a file of the folder the workspace names do not list (a saved robot).
TEST(Recovery, FindsTheJournalWhereverTheWriterCouldPutIt) {
  struct Case {
    const char* label;
    const char* name;   // what the start asks for
    const char* file;   // the file the journal is for
    const char* where;  // "beside" or "state"
  };
  const Case cases[] = {
      {"beside a link's target", "ZARVDAT1.DAT", "elsewhere/robot.dat", "beside"},
      {"in the state folder", "ZARVDAT1.DAT", "ZARVDAT1.DAT", "state"},
      {"in the state folder for a link's target", "ZARVDAT1.DAT", "elsewhere/robot.dat", "state"},
      {"of a saved robot of the folder", "ZARVDAT1.DAT", "KEEP.ZRV", "beside"},
      {"of a saved robot, in the state folder", "ZARVDAT1.DAT", "KEEP.ZRV", "state"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    const StateFolder state;
    fs::create_directory("elsewhere");
    folder.write(c.file, oldBytes);
    if (std::string(c.file) != c.name && std::string(c.file).starts_with("elsewhere")) {
      fs::create_symlink(c.file, c.name);
    }
    const fs::path journalFolder =
        std::string(c.where) == "state" ? state.journals() : fs::path(c.file).parent_path();
    fs::create_directories(journalFolder.empty() ? fs::path(".") : journalFolder);
    const fs::path journal = journalFolder / journalNameFor(c.file);
    folder.write(journal.string(), journalText(endedProcess(), c.file, newBytes));
    const std::vector<RecoveredRewrite> recovered = recoverInterruptedRewrites({c.name});
    EXPECT_EQ(folder.read(c.file), newBytes);
    EXPECT_FALSE(fs::exists(journal));
    ASSERT_EQ(recovered.size(), 1u);
    EXPECT_EQ(recovered[0].file, fs::path(c.file).filename() == "KEEP.ZRV" ? "KEEP.ZRV" : c.name);
  }
}

// The state folder holds the journals of every workspace: one of another folder's file
// waits for a start there.
TEST(Recovery, LeavesTheJournalOfAnotherFoldersFileInTheStateFolder) {
  TempFolder folder;
  const StateFolder state;
  fs::create_directory("other");
  folder.write("other/ROBOT.ZRV", oldBytes);
  fs::create_directories(state.journals());
  const fs::path journal = state.journals() / journalNameFor("other/ROBOT.ZRV");
  folder.write(journal.string(), journalText(endedProcess(), "other/ROBOT.ZRV", newBytes));
  EXPECT_TRUE(recoverInterruptedRewrites({"ZARVDAT1.DAT"}).empty());
  EXPECT_EQ(folder.read("other/ROBOT.ZRV"), oldBytes);
  EXPECT_TRUE(fs::exists(journal));
}

// A SIGTERM that comes while the file is rewritten waits for the rewrite: the process ends
// by it only once the file is whole.
TEST(EndingSignals, AreHeldBackUntilTheRewriteIsDone) {
  TempFolder folder;
  folder.write("ROBOT.ZRV", oldBytes);
  fs::create_hard_link("ROBOT.ZRV", "COPY.ZRV");
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGTERM, SIG_DFL);
    // The signal arrives in the middle of the rewrite, at its first positioned write.
    fileSystemCalls().pwrite = [](int fd, const void* data, std::size_t size, off_t offset) {
      ::kill(::getpid(), SIGTERM);
      return systemFileCalls().pwrite(fd, data, size, offset);
    };
    NumberFileWriter writer = NumberFileWriter::open("ROBOT.ZRV", noVersionsKept(), FolderSync::now(), std::nullopt);
    writer.writeLine({61});
    writer.writeLine({17});
    writer.close();
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_EQ(folder.read("COPY.ZRV"), newBytes);
  EXPECT_EQ(folderNames("."), (std::vector<std::string>{"COPY.ZRV", "ROBOT.ZRV"}));
}

}  // namespace
