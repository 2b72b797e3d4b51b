// The journal's text: read back whole it gives what was written; cut short anywhere it is
// never taken for a whole journal (its file was not touched yet), and one changed byte
// anywhere makes it damaged or cut short, never a journal to apply.
#include "console/journal/journal_format.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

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

TEST(JournalFormat, NoCutAndNoChangedByteGivesAJournalToApply) {
  const std::string text = journalText(4711, identity(64768, 1234), {}, "ZARVDAT1.DAT", content);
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

TEST(JournalFormat, NamesOfOtherShapesAreNoJournalNames) {
  for (const char* name :
       {".zozizavi-journal.", ".zozizavi-journal.1", ".zozizavi-journal.1.",
        ".zozizavi-journal.1.2.damaged", ".zozizavi-journal.x.2", "zozizavi-journal.1.2"}) {
    EXPECT_FALSE(identityInJournalName(name)) << name;
  }
}

}  // namespace
