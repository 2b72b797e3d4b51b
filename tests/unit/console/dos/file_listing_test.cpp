// The folder listing: the folder row, 18-column entries four to a row, names longer than
// the PC's 8.3 form, hidden files, the bytes-free row and the error for an empty folder.
#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "console/dos/file_listing.h"
#include "console/terminal/console.h"
#include "console/text/error_code.h"
#include "scripted_terminal.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The tests give file names without a path and listFiles takes none, so they rely on folder being
// the current folder while they run. The console draws on terminal, which therefore has to be
// declared before it.
struct ListingFixture : ::testing::Test {
  TempFolder folder;
  ScriptedTerminal terminal;
  Console console{terminal};

  void files(const std::vector<std::string>& names) const {
    for (const std::string& name : names) folder.write(name, "1\r\n");
  }
  std::string row(int r) const { return trimmedRow(console.screen(), r); }
  // index counts from 0, so entry 3 starts at offset 54. The row is taken untrimmed, because the
  // blanks that pad an entry are part of what is compared.
  std::string entry(int r, int index) const {
    return console.screen().rowText(r).substr(static_cast<std::size_t>(18 * index), 18);
  }
};

using FileListing = ListingFixture;

// The names are written out of order, so the expected rows also prove the sorting. Row 2 ends at
// "D       .TXT" because row() drops the blanks that pad the last entry.
TEST_F(FileListing, FiveFilesFillOneRowOfFourThenOneMore) {
  files({"E.DAT", "C", "A.ZRV", "D.TXT", "B.MOX"});
  listFiles(console);
  EXPECT_EQ(row(1), fs::current_path().string());
  EXPECT_EQ(row(2), "A       .ZRV      B       .MOX      C                 D       .TXT");
  EXPECT_EQ(row(3), "E       .DAT");
  EXPECT_NE(row(4).find(" Bytes free"), std::string::npos) << row(4);
  EXPECT_EQ(console.cursorRow(), 5);
  EXPECT_EQ(console.cursorColumn(), 1);
}

TEST_F(FileListing, AFullLastRowLeavesAnEmptyRowBeforeTheFreeSpace) {
  files({"A", "B", "C", "D"});
  console.locate(10, 1);  // the listing starts at the cursor
  listFiles(console);
  EXPECT_EQ(row(10), fs::current_path().string());
  // Offset 54 is 3 * 18, the start of the fourth and last entry in the row.
  EXPECT_EQ(row(11).substr(54), "D");
  EXPECT_EQ(row(12), "");
  EXPECT_NE(row(13).find(" Bytes free"), std::string::npos) << row(13);
}

// Each part of a name that is longer than its PC field is cut and ends in "~", so the
// entry keeps its 18 columns whatever the name.
TEST_F(FileListing, EntryLayoutForFilesFoldersAndLongNames) {
  enum Kind { File, Folder, LinkToFolder, DanglingLink };
  const struct {
    const char* name;
    Kind kind;
    const char* shown;
  } cases[] = {
      {"ROBOT1.ZRV", File, "ROBOT1  .ZRV      "},
      {"ABCDEFGH.MOX", File, "ABCDEFGH.MOX      "},
      {"x.y", File, "x       .y        "},
      {"README", File, "README            "},
      {"trailing.", File, "trailing.         "},
      {"robotprogram.zrv", File, "robotpr~.zrv      "},
      {"notes.markdown", File, "notes   .ma~      "},
      {"archive.tar.gz", File, "archive .ta~      "},
      {"gr\xC3\xB6\xC3\x9F" "e.txt", File, "gr\xC3\xB6\xC3\x9F" "e   .txt      "},
      {"SUB", Folder, "SUB         <DIR> "},
      {"my robots", Folder, "my robo~    <DIR> "},
      {"LINKED", LinkToFolder, "LINKED      <DIR> "},
      {"BROKEN", DanglingLink, "BROKEN            "},
  };
  // The name is split at its first dot: "archive.tar.gz" has the extension "tar.gz", shown as
  // ".ta~". Padding counts characters, not bytes, so the seven UTF-8 bytes before ".txt" in the
  // accented name are five characters and get three blanks.
  for (const auto& c : cases) {
    TempFolder own;
    ScriptedTerminal ownTerminal;
    Console ownConsole(ownTerminal);
    switch (c.kind) {
      case File: own.write(c.name, "1"); break;
      case Folder: fs::create_directory(own.path() / c.name); break;
      case LinkToFolder:
        // The leading dot hides the target from the listing, so the link stays the first entry and
        // ZZZ the second.
        fs::create_directory(own.path() / ".target");
        fs::create_directory_symlink(own.path() / ".target", own.path() / c.name);
        break;
      case DanglingLink: fs::create_symlink(own.path() / "nowhere", own.path() / c.name); break;
    }
    own.write("ZZZ", "1");  // sorts last: it starts exactly 18 columns on
    listFiles(ownConsole);
    // Without ZZZ behind it, the trimmed row would lose the entry's closing blanks and a wrong
    // width could pass.
    EXPECT_EQ(trimmedRow(ownConsole.screen(), 2), std::string(c.shown) + "ZZZ")
        << c.name;
  }
}

// "A.txt" and "a.TXT" are equal when case is ignored, and the one with the capital comes first.
TEST_F(FileListing, HiddenNamesAreLeftOutAndNamesSortWithoutRegardToCase) {
  files({".hidden", "b.txt", "C.txt", "a.TXT", "A.txt"});
  fs::create_directory(folder.path() / ".config");
  listFiles(console);
  EXPECT_EQ(entry(2, 0), "A       .txt      ");
  EXPECT_EQ(entry(2, 1), "a       .TXT      ");
  EXPECT_EQ(entry(2, 2), "b       .txt      ");
  EXPECT_EQ(entry(2, 3), "C       .txt      ");
  EXPECT_NE(row(4).find("Bytes free"), std::string::npos) << row(4);
}

TEST_F(FileListing, AFolderWithNothingToListRaisesFileNotFound) {
  // Both passes share one folder, so the empty case has to run before .profile is written.
  for (const bool onlyHidden : {false, true}) {
    if (onlyHidden) files({".profile"});
    try {
      listFiles(console);
      FAIL() << "no error, hidden files: " << onlyHidden;
    } catch (const ErrorCode& failure) {
      EXPECT_EQ(failure.code(), error::FileNotFound);
    }
    // The error comes before any output, even the folder row.
    EXPECT_EQ(row(1), "");
  }
}

// The figure is bytes, not blocks or kilobytes: it is compared with what the file system
// reports, allowing for other programs writing meanwhile.
TEST_F(FileListing, FreeSpaceRowShowsTheBytesFreeInDisplayForm) {
  files({"ONE"});
  listFiles(console);
  const std::string freeRow = row(3);
  ASSERT_EQ(freeRow.substr(0, 1), " ");
  // The search starts at 1 to pass the leading blank; from 0 it would stop there and leave no
  // digits.
  const std::size_t digitsEnd = freeRow.find(' ', 1);
  ASSERT_NE(digitsEnd, std::string::npos);
  EXPECT_EQ(freeRow.substr(digitsEnd), " Bytes free");
  const long long shown = std::stoll(freeRow.substr(1, digitsEnd - 1));
  struct statvfs info {};
  ASSERT_EQ(statvfs(".", &info), 0);
  const long long actual =
      static_cast<long long>(info.f_bavail) * static_cast<long long>(info.f_frsize);
  // The allowance is 64 MiB. With 1 GiB free, a figure in kilobytes would read 1048576 and miss by
  // about 1023 MiB.
  EXPECT_LT(std::llabs(shown - actual), 64LL << 20) << shown << " vs " << actual;
}

}  // namespace
