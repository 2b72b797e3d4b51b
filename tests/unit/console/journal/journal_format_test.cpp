// The journal's text: read back whole it gives what was written; cut short anywhere it is
// never taken for a whole journal (its file was not touched yet), and one changed byte
// anywhere makes it damaged or cut short, never a journal to apply.
#include "console/journal/journal_format.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct stat identity(dev_t device, ino_t inode) {
  struct stat info {};
  info.st_dev = device;
  info.st_ino = inode;
  return info;
}

const std::string content = "61\r\n17\r\n0\r\n";

TEST(JournalFormat, ChecksumIsTheStandardCrc32) {
  EXPECT_EQ(checksumOf("123456789"), 0xCBF43926u);
  EXPECT_EQ(checksumOf(""), 0u);
}

TEST(JournalFormat, ReadsBackWhatWasWritten) {
  const std::string text =
      journalText(4711, identity(64768, 1234), "/home/me/robots", "ZARVDAT1.DAT", content);
  const std::optional<Journal> journal = parseJournal(text);
  ASSERT_TRUE(journal);
  EXPECT_EQ(journal->format, 2);
  EXPECT_TRUE(journal->whole);
  EXPECT_FALSE(journal->damaged);
  EXPECT_EQ(journal->writer, 4711);
  EXPECT_EQ(journal->identity, (FileIdentity{"64768", "1234"}));
  EXPECT_EQ(journal->folder, "/home/me/robots");
  EXPECT_EQ(journal->name, "ZARVDAT1.DAT");
  EXPECT_EQ(journal->content, content);
  EXPECT_EQ(identityInJournalName(".zozizavi-journal.64768.1234"), journal->identity);
}

// The old bytes a save records come back with its journal (format 3).
TEST(JournalFormat, ReadsBackTheOldBytesRecorded) {
  const OldBytes old{9, "1,2,3\r\n4,5", 0xdeadbeefu};
  const std::optional<Journal> journal =
      parseJournal(journalText(4711, identity(64768, 1234), {}, "ZARVDAT1.DAT", content, &old));
  ASSERT_TRUE(journal);
  EXPECT_EQ(journal->format, 3);
  EXPECT_FALSE(journal->damaged);
  EXPECT_EQ(journal->content, content);
  ASSERT_TRUE(journal->old);
  EXPECT_EQ(journal->old->size, 9u);
  EXPECT_EQ(journal->old->covered, old.covered);
  EXPECT_EQ(journal->old->tailSum, old.tailSum);
}

TEST(JournalFormat, NoCutAndNoChangedByteGivesAJournalToApply) {
  const OldBytes old{5, "1,2,3", 0};
  for (const std::string& text :
       {journalText(4711, identity(64768, 1234), {}, "ZARVDAT1.DAT", content),
        journalText(4711, identity(64768, 1234), {}, "ZARVDAT1.DAT", content, &old)}) {
    for (std::size_t length = 0; length < text.size(); ++length) {
      SCOPED_TRACE("cut to " + std::to_string(length));
      const std::optional<Journal> journal = parseJournal(text.substr(0, length));
      ASSERT_TRUE(journal) << "a cut journal is still the program's, to drop";
      EXPECT_TRUE(!journal->whole || journal->damaged);
    }
    for (std::size_t at = 0; at < text.size(); ++at) {
      SCOPED_TRACE("byte " + std::to_string(at) + " changed");
      std::string changed = text;
      changed[at] = static_cast<char>(changed[at] ^ 0x04);
      const std::optional<Journal> journal = parseJournal(changed);
      EXPECT_TRUE(!journal || !journal->whole || journal->damaged);
    }
  }
}

// The file as a save may leave it, at every step of the rewrite (the new bytes written
// over the old from the start, the part beyond the old end first where no room can be
// reserved, the old bytes put back after a failure, the cut to the new length), is told from
// a file someone saved again since.
TEST(SaveState, EveryStepOfTheRewriteIsKnownAndALaterSaveIsNot) {
  const auto journalOf = [](const std::string& oldBytes, const std::string& newBytes) {
    Journal journal;
    journal.content = newBytes;
    const std::size_t covered = std::min(oldBytes.size(), newBytes.size());
    std::uint32_t tail = 0;
    if (oldBytes.size() > newBytes.size()) tail = checksumOf(oldBytes.substr(newBytes.size()));
    journal.old = OldBytes{oldBytes.size(), oldBytes.substr(0, covered), tail};
    return journal;
  };
  const auto stateOf = [](const Journal& journal, const std::string& file) {
    const std::size_t headLength = std::min(file.size(), journal.content.size());
    const std::uint32_t tail =
        file.size() > journal.content.size() ? checksumOf(file.substr(journal.content.size())) : 0;
    return saveStateOf(journal, file.substr(0, headLength), file.size(), tail);
  };
  const struct {
    const char* what;
    std::string oldBytes;
    std::string newBytes;
    std::vector<std::string> savedSince;  // later saves, none of them a step of this one
  } cases[] = {
      {"a longer robot", "1\r\n2\r\n", "61\r\n17\r\n",
       {"1\r\n3\r\n", "61\r\n18\r\n", "9\r\n9\r\n9\r\n9\r\n9", "1\r\n"}},
      {"a shorter robot", "61\r\n17\r\n", "1\r\n2\r\n",
       {"61\r\n17\r\n5", "61\r\n18\r\n", "1\r\n2\r\n5\r\n", "7\r\n2\r\n"}},
      {"a robot of the same length", "1,2,3", "4,5,6", {"1,2,7", "4,5,3,"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Journal journal = journalOf(c.oldBytes, c.newBytes);
    const std::string& was = c.oldBytes;
    const std::string& now = c.newBytes;
    EXPECT_EQ(stateOf(journal, was), SaveState::Untouched);
    EXPECT_EQ(stateOf(journal, now), SaveState::Done);
    std::vector<std::string> steps;
    for (std::size_t k = 0; k <= now.size(); ++k) {
      // The new bytes over the start of the old ones, the file as long as it grew.
      std::string step = now.substr(0, k);
      if (k < was.size()) step += was.substr(k);
      steps.push_back(step);
      // The part beyond the old end written first, then the start.
      if (now.size() > was.size()) {
        steps.push_back(was + now.substr(was.size(), k > was.size() ? k - was.size() : 0));
        steps.push_back(now.substr(0, std::min(k, was.size())) +
                        was.substr(std::min(k, was.size())) + now.substr(was.size()));
      }
      // The old bytes put back over a part of the new ones after a failure.
      for (std::size_t j = 0; j < k && j < was.size(); ++j) {
        std::string back = step;
        back.replace(0, j, was.substr(0, j));
        steps.push_back(back);
      }
    }
    for (const std::string& step : steps) {
      EXPECT_NE(stateOf(journal, step), SaveState::SavedSince) << "step: " << step;
    }
    for (const std::string& later : c.savedSince) {
      EXPECT_EQ(stateOf(journal, later), SaveState::SavedSince) << "later save: " << later;
    }
  }
}

TEST(JournalFormat, NamesOfOtherShapesAreNoJournalNames) {
  for (const char* name :
       {".zozizavi-journal.", ".zozizavi-journal.1", ".zozizavi-journal.1.",
        ".zozizavi-journal.1.2.damaged", ".zozizavi-journal.x.2", "zozizavi-journal.1.2"}) {
    EXPECT_FALSE(identityInJournalName(name)) << name;
  }
}

}  // namespace
