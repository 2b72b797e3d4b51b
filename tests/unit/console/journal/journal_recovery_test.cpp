// What a start does with files under a journal's name that it may not trust: planted by
// another user, a link, a FIFO, aimed at another file or outside the folder, damaged. None
// of them changes a byte of the user's files; each is named in one line. A member's journal
// of their own file is completed; a journal of version 1.0.0 of the user's is still taken.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "console/journal/journal_format.h"
#include "console/journal/rewrite_journal.h"
#include "console/saving/number_file_writer.h"
#include "console/saving/write_way.h"
#include "support/ended_process.h"
#include "support/folder_facts.h"
#include "support/no_versions.h"
#include "support/state_folder.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t OtherUser = 62001;
const std::string oldBytes = "1,2,3";
const std::string newBytes = "61\r\n17\r\n";
const std::string victimBytes = "secret notes\n";

std::string journalNameFor(const std::string& file) {
  const struct stat info = statOf(file);
  return journalNameOf(info.st_dev, info.st_ino);
}

// A journal as this version writes it beside its file.
std::string journalFor(const std::string& file, const std::string& named, long writer) {
  return journalText(writer, statOf(file), {}, named, newBytes);
}

// A journal as version 1.0.0 wrote it: the file's absolute path, no checksum.
std::string formatOneJournal(const std::string& file, const std::string& path) {
  const struct stat info = statOf(file);
  return "zozizavi journal\n" + std::to_string(endedProcess()) + "\n" +
         std::to_string(info.st_dev) + " " + std::to_string(info.st_ino) + "\n" +
         std::to_string(path.size()) + "\n" + path + "\n" + std::to_string(newBytes.size()) + "\n" +
         newBytes + "\nend\n";
}

struct Planted {
  const char* label;
  bool needsOtherUser;
  // Puts something under the journal name of ZARVDAT1.DAT; the folder holds ZARVDAT1.DAT,
  // ZARVDAT2.DAT and ../notes.txt.
  std::function<void(const TempFolder&, const std::string& journal)> plant;
  const char* line;  // what the start says, after "ignored JOURNAL: "
  bool setAside;     // the journal is kept under its name and ".damaged"
};

void handTo(const std::string& path, uid_t user) {
  ASSERT_EQ(::lchown(path.c_str(), user, user), 0) << path;
}

TEST(UntrustedJournals, AreLeftAloneAndNamedAndNoByteOfTheUsersFilesChanges) {
  const std::vector<Planted> cases = {
      {"another user's, aimed outside the workspace", true,
       [](const TempFolder& folder, const std::string& journal) {
         folder.write(journal, formatOneJournal("../notes.txt", fs::absolute("../notes.txt")));
         handTo(journal, OtherUser);
       },
       "it belongs to user 62001", false},
      {"another user's, aimed at a robot", true,
       [](const TempFolder& folder, const std::string& journal) {
         folder.write(journal, journalFor("ZARVDAT2.DAT", "ZARVDAT2.DAT", endedProcess()));
         handTo(journal, OtherUser);
       },
       "it belongs to user 62001", false},
      {"another user's, naming a live process", true,
       [](const TempFolder& folder, const std::string& journal) {
         folder.write(journal, journalFor("ZARVDAT1.DAT", "ZARVDAT1.DAT", 1));
         handTo(journal, OtherUser);
       },
       "it belongs to user 62001", false},
      {"another user's, for a file that is not theirs", true,
       [](const TempFolder& folder, const std::string& journal) {
         folder.write(journal, journalFor("ZARVDAT1.DAT", "ZARVDAT1.DAT", endedProcess()));
         ::chmod(journal.c_str(), 0600);
         handTo(journal, OtherUser);
       },
       "it belongs to user 62001", false},
      {"a link to a journal", false,
       [](const TempFolder& folder, const std::string& journal) {
         folder.write("../elsewhere", journalFor("ZARVDAT1.DAT", "ZARVDAT1.DAT", endedProcess()));
         fs::create_symlink("../elsewhere", journal);
       },
       "it is a symbolic link", false},
      {"a FIFO", false,
       [](const TempFolder&, const std::string& journal) {
         ASSERT_EQ(::mkfifo(journal.c_str(), 0600), 0);
       },
       "it is no plain file", false},
      {"the user's own that others may write", false,
       [](const TempFolder& folder, const std::string& journal) {
         folder.write(journal, journalFor("ZARVDAT1.DAT", "ZARVDAT1.DAT", endedProcess()));
         ::chmod(journal.c_str(), 0666);
       },
       "others may write it", false},
      {"the user's own with one byte changed", false,
       [](const TempFolder& folder, const std::string& journal) {
         std::string text = journalFor("ZARVDAT1.DAT", "ZARVDAT1.DAT", endedProcess());
         text[text.find("17")] = '7';
         folder.write(journal, text);
       },
       "its checksum or its fields do not match; kept as ", true},
      {"the user's own, aimed at another robot", false,
       [](const TempFolder& folder, const std::string& journal) {
         folder.write(journal, journalText(endedProcess(), statOf("ZARVDAT2.DAT"), {},
                                           "ZARVDAT2.DAT", newBytes));
       },
       "it is not the journal of the file it is named after; kept as ", true},
      {"the user's own, naming a file with a slash", false,
       [](const TempFolder& folder, const std::string& journal) {
         folder.write(journal, journalFor("ZARVDAT1.DAT", "../notes.txt", endedProcess()));
       },
       "it names a file outside its folder; kept as ", true},
      {"the user's own of version 1.0.0, aimed outside the folder", false,
       [](const TempFolder& folder, const std::string& journal) {
         // Named after the robot, with the robot's identity, yet for the notes' path.
         folder.write(journal, formatOneJournal("ZARVDAT1.DAT", fs::absolute("../notes.txt")));
       },
       "it names a file outside its folder; kept as ", true},
  };
  for (const Planted& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.needsOtherUser && ::geteuid() != 0) {
      std::cout << "skipped (needs root to plant another user's file): " << c.label << "\n";
      continue;
    }
    TempFolder folder;
    const StateFolder state;
    folder.write("../notes.txt", victimBytes);
    folder.write("ZARVDAT1.DAT", oldBytes);
    folder.write("ZARVDAT2.DAT", oldBytes);
    const std::string journal = journalNameFor("ZARVDAT1.DAT");
    c.plant(folder, journal);
    const std::vector<RecoveredRewrite> recovered =
        recoverInterruptedRewrites({"ZRVMAX.DAT", "ZARVDAT1.DAT", "ZARVDAT2.DAT"});
    EXPECT_EQ(folder.read("ZARVDAT1.DAT"), oldBytes);
    EXPECT_EQ(folder.read("ZARVDAT2.DAT"), oldBytes);
    EXPECT_EQ(folder.read("../notes.txt"), victimBytes);
    ASSERT_EQ(recovered.size(), 1u);
    const std::string line = recoveryLine(recovered[0]);
    EXPECT_EQ(line.substr(0, line.find(c.line) + std::string(c.line).size()),
              "ignored " + journal + ": " + c.line);
    if (c.setAside) {
      EXPECT_EQ(line, "ignored " + journal + ": " + c.line + journal + ".damaged");
      EXPECT_FALSE(fs::exists(fs::symlink_status(journal)));
      EXPECT_TRUE(fs::exists(journal + ".damaged"));
    } else {
      EXPECT_TRUE(fs::exists(fs::symlink_status(journal))) << "another's file is never removed";
    }
    fs::remove("../elsewhere");
    fs::remove("../notes.txt");
  }
}

// A file of another user under the journal's name never blocks a save: the journal of a
// rewrite in place goes to the state folder, and the file is saved.
TEST(UntrustedJournals, AFileOfAnotherUserUnderTheJournalsNameNeverBlocksASave) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant another user's file";
  TempFolder folder;
  const StateFolder state;
  folder.write("ROBOT.ZRV", oldBytes);
  fs::create_hard_link("ROBOT.ZRV", "COPY.ZRV");
  const std::string journal = journalNameFor("ROBOT.ZRV");
  folder.write(journal, journalFor("ROBOT.ZRV", "ROBOT.ZRV", 1));
  handTo(journal, OtherUser);
  EXPECT_EQ(findWriteRefusal("ROBOT.ZRV"), std::nullopt);
  {
    // Without a state folder, the start tells that a quit could not save the file.
    const std::string home = ::getenv("HOME") != nullptr ? ::getenv("HOME") : "";
    ::unsetenv("XDG_STATE_HOME");
    ::unsetenv("HOME");
    const std::optional<ErrorCode> refusal = findWriteRefusal("ROBOT.ZRV");
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->code(), error::PermissionDenied);
    ::setenv("XDG_STATE_HOME", state.journals().parent_path().c_str(), 1);
    if (!home.empty()) ::setenv("HOME", home.c_str(), 1);
  }
  NumberFileWriter writer = NumberFileWriter::open("ROBOT.ZRV", noVersionsKept(), FolderSync::now(), std::nullopt);
  writer.writeLine({61});
  writer.writeLine({17});
  EXPECT_TRUE(writer.close());
  EXPECT_EQ(folder.read("COPY.ZRV"), newBytes);
  EXPECT_EQ(state.journalCount(), 0u);
  EXPECT_TRUE(fs::exists(journal));
}

// A team member's journal of a file they own is completed: they could have written it
// anyway, and the next member does not read a half-saved robot.
TEST(UntrustedJournals, AMembersJournalOfTheirOwnFileIsCompleted) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user";
  TempFolder folder;
  const StateFolder state;
  folder.write("ZARVDAT1.DAT", oldBytes);
  handTo("ZARVDAT1.DAT", OtherUser);
  const std::string journal = journalNameFor("ZARVDAT1.DAT");
  folder.write(journal, journalFor("ZARVDAT1.DAT", "ZARVDAT1.DAT", endedProcess()));
  ::chmod(journal.c_str(), 0600);
  handTo(journal, OtherUser);
  const std::vector<RecoveredRewrite> recovered = recoverInterruptedRewrites({"ZARVDAT1.DAT"});
  ASSERT_EQ(recovered.size(), 1u);
  EXPECT_EQ(recoveryLine(recovered[0]),
            "ZARVDAT1.DAT: the save that was cut short has been completed");
  EXPECT_EQ(folder.read("ZARVDAT1.DAT"), newBytes);
  EXPECT_FALSE(fs::exists(journal));
}

// The journal of a save from oldBytes to newBytes, as this version writes it: with the old
// bytes recorded.
std::string recordingJournalFor(const std::string& file, long writer) {
  const OldBytes old{oldBytes.size(), oldBytes.substr(0, newBytes.size()), 0};
  return journalText(writer, statOf(file), {}, file, newBytes, &old);
}

// A journal completes only what its own save may have left: the old bytes or the new ones
// over a part of them. A file saved again since (by another member, in place) keeps that
// save; the journal is set aside and named.
TEST(StaleJournals, AreAppliedOnlyOverWhatTheirSaveCouldHaveLeft) {
  const std::string half = newBytes.substr(0, 3) + oldBytes.substr(3);
  const std::string later = "9,9,9";
  const struct {
    const char* what;
    std::string file;
    const char* line;  // after the journal's or the file's name
    std::string after;
  } cases[] = {
      {"untouched", oldBytes, ": the save that was cut short has been completed", newBytes},
      {"half saved", half, ": the save that was cut short has been completed", newBytes},
      {"saved again since", later, ": its file was saved again since; kept as ", later},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    const StateFolder state;
    folder.write("ZARVDAT1.DAT", oldBytes);
    const std::string journal = journalNameFor("ZARVDAT1.DAT");
    folder.write(journal, recordingJournalFor("ZARVDAT1.DAT", endedProcess()));
    ::chmod(journal.c_str(), 0600);
    const ino_t inode = inodeOf("ZARVDAT1.DAT");
    folder.write("ZARVDAT1.DAT", c.file);
    ASSERT_EQ(inodeOf("ZARVDAT1.DAT"), inode) << "the later save must be in place";
    const std::vector<RecoveredRewrite> recovered = recoverInterruptedRewrites({"ZARVDAT1.DAT"});
    ASSERT_EQ(recovered.size(), 1u);
    const std::string line = recoveryLine(recovered[0]);
    EXPECT_NE(line.find(c.line), std::string::npos) << line;
    EXPECT_EQ(folder.read("ZARVDAT1.DAT"), c.after);
    EXPECT_FALSE(fs::exists(journal)) << "a journal is never taken twice";
    // A second start says nothing and changes nothing.
    EXPECT_TRUE(recoverInterruptedRewrites({"ZARVDAT1.DAT"}).empty());
    EXPECT_EQ(folder.read("ZARVDAT1.DAT"), c.after);
  }
}

// A member's journal is completed only where the mode bits are the whole story: where an
// access list keeps the member from writing the file, theirs is never applied to it, and a
// file their save left half done is said to be half saved.
TEST(StaleJournals, AMembersJournalIsLeftAloneWhereAnAccessListDeniesThemTheFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user";
  // The access list u::rw-,u:62001:r--,g::rw-,m::rw-,o::rw- in the kernel's form.
  const auto entry = [](std::uint16_t tag, std::uint16_t perm, std::uint32_t id) {
    std::string bytes(8, '\0');
    std::memcpy(bytes.data(), &tag, 2);
    std::memcpy(bytes.data() + 2, &perm, 2);
    std::memcpy(bytes.data() + 4, &id, 4);
    return bytes;
  };
  const std::uint32_t version = 2;
  std::string list(reinterpret_cast<const char*>(&version), 4);
  list += entry(0x01, 6, ~0u) + entry(0x02, 4, OtherUser) + entry(0x04, 6, ~0u) +
          entry(0x10, 6, ~0u) + entry(0x20, 6, ~0u);
  const std::string half = newBytes.substr(0, 3) + oldBytes.substr(3);
  const struct {
    std::string file;
    const char* line;  // after the journal's name or the file's
  } cases[] = {
      {oldBytes, ": it belongs to user 62001"},
      {half, " is half saved: a save of user 62001 was cut short, and its journal is not yours "
             "to complete"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    TempFolder folder;
    const StateFolder state;
    folder.write("ZARVDAT1.DAT", oldBytes);
    ::chmod("ZARVDAT1.DAT", 0666);
    if (::setxattr("ZARVDAT1.DAT", "system.posix_acl_access", list.data(), list.size(), 0) != 0) {
      GTEST_SKIP() << "no access lists here: " << std::strerror(errno);
    }
    const std::string journal = journalNameFor("ZARVDAT1.DAT");
    folder.write(journal, recordingJournalFor("ZARVDAT1.DAT", endedProcess()));
    ::chmod(journal.c_str(), 0644);
    handTo(journal, OtherUser);
    folder.write("ZARVDAT1.DAT", c.file);
    const std::vector<RecoveredRewrite> recovered = recoverInterruptedRewrites({"ZARVDAT1.DAT"});
    ASSERT_EQ(recovered.size(), 1u);
    const std::string named = c.file == oldBytes ? "ignored " + journal : "ZARVDAT1.DAT";
    EXPECT_EQ(recoveryLine(recovered[0]), named + c.line);
    EXPECT_EQ(folder.read("ZARVDAT1.DAT"), c.file);
    EXPECT_TRUE(fs::exists(journal));
  }
}

// A rewrite in place whose journal would have to go to the state folder, naming a folder
// deeper than PATH_MAX that no start could open again, is refused in words: the file stays
// whole, never half saved for good.
TEST(DeepFolders, NoRewriteInPlaceWhoseJournalCouldNotBeFoundAgain) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant another user's file";
  TempFolder folder;
  const StateFolder state;
  const std::string part(200, 'd');
  int depth = 0;
  for (; depth * 201 < PATH_MAX + 400; ++depth) {
    ASSERT_EQ(::mkdir(part.c_str(), 0755), 0);
    ASSERT_EQ(::chdir(part.c_str()), 0);
  }
  // Written and read by names relative to the deep folder: no absolute path reaches it.
  const auto write = [](const char* name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  };
  const auto read = [](const char* name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  write("ZARVDAT1.DAT", oldBytes);
  ASSERT_EQ(::link("ZARVDAT1.DAT", "COPY.DAT"), 0);
  // Another user's file under the journal's name sends the journal to the state folder.
  const std::string journal = journalNameFor("ZARVDAT1.DAT");
  write(journal.c_str(), "the other's own file");
  handTo(journal, OtherUser);
  try {
    NumberFileWriter writer = NumberFileWriter::open("ZARVDAT1.DAT", noVersionsKept(), FolderSync::now(), std::nullopt);
    writer.writeBytes(newBytes);
    writer.close();
    ADD_FAILURE() << "rewritten in place";
  } catch (const ErrorCode& failure) {
    EXPECT_EQ(failure.meaning(), TooDeepForJournalMeaning);
  }
  EXPECT_EQ(read("ZARVDAT1.DAT"), oldBytes);
  EXPECT_EQ(read("COPY.DAT"), oldBytes);
  for (const std::string& name : {std::string("COPY.DAT"), std::string("ZARVDAT1.DAT"), journal}) {
    ::unlink(name.c_str());
  }
  for (; depth > 0; --depth) {
    ASSERT_EQ(::chdir(".."), 0);
    ASSERT_EQ(::rmdir(part.c_str()), 0);
  }
}

// Names reach the terminal with their control bytes escaped.
TEST(UntrustedJournals, TheLineShowsControlBytesEscaped) {
  RecoveredRewrite recovered{"RO\x1b[2JBOT.ZRV", 0, {}};
  EXPECT_EQ(recoveryLine(recovered),
            "RO\\x1B[2JBOT.ZRV: the save that was cut short has been completed");
}

}  // namespace
