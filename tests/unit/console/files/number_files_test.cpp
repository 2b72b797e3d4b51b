// Data files: the reader's item rules byte for byte, the writer's exact bytes, the atomic
// replacement of a file and what stays on disk when any step of it fails.
#include "console/files/number_files.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "console/files/file_system_calls.h"
#include "console/files/rewrite_journal.h"
#include "console/text/error_code.h"
#include "support/error_of.h"
#include "support/state_folder.h"
#include "support/temp_folder.h"
#include "support/written_files.h"

namespace {

namespace fs = std::filesystem;

// Every name in the current folder, hidden ones included.
std::vector<std::string> folderNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// ---------------------------------------------------------------------------------------
// Reading

// One read and what it must give: a value, or an error code.
struct Read {
  double value;
  int error = 0;
};
constexpr Read fails(int code) { return {0, code}; }
constexpr Read endOfFile = fails(error::InputPastEnd);

struct ReaderCase {
  const char* name;
  std::string bytes;
  std::vector<Read> reads;
};

void PrintTo(const ReaderCase& c, std::ostream* out) { *out << c.name; }

class ReadInteger : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(ReadInteger, GivesTheItemsInOrder) {
  TempFolder folder;
  folder.write("DATA.DAT", GetParam().bytes);
  NumberFileReader reader = NumberFileReader::open("DATA.DAT");
  int index = 0;
  for (const Read& read : GetParam().reads) {
    std::int16_t value = 0;
    EXPECT_EQ(errorOf([&] { value = reader.readInteger(); }), read.error) << "read " << index;
    if (read.error == 0) {
      EXPECT_EQ(value, read.value) << "read " << index;
    }
    ++index;
  }
}

INSTANTIATE_TEST_SUITE_P(Separators, ReadInteger, ::testing::Values(
    ReaderCase{"CommasAndBlanks", "1, 2 ,3\r\n4\r\n", {{1}, {2}, {3}, {4}, endOfFile}},
    ReaderCase{"NoLineEndAtTheEnd", "5", {{5}, endOfFile}},
    ReaderCase{"BlankSeparatesItems", "1 2", {{1}, {2}, endOfFile}},
    ReaderCase{"LineFeedEndsALine", "7\n8\n9", {{7}, {8}, {9}, endOfFile}},
    ReaderCase{"TabSeparatesItems", "1\t2", {{1}, {2}, endOfFile}},
    ReaderCase{"TabsAndBlanksAroundItems", "\t 3 \t,4 \t\r\n5", {{3}, {4}, {5}, endOfFile}},
    ReaderCase{"BlankThenLineFeed", "5 \n6", {{5}, {6}, endOfFile}},
    ReaderCase{"CarriageReturnAloneEndsALine", "1\r2", {{1}, {2}, endOfFile}},
    ReaderCase{"ReadsNeverSkipToTheNextLine", "4,5,6\r\n7\r\n", {{4}, {5}, {6}, {7}, endOfFile}},
    ReaderCase{"ShortLineContinuesOnTheNext", "1,2\r\n3,4\r\n", {{1}, {2}, {3}, {4}, endOfFile}},
    ReaderCase{"OtherByteAfterBlanksStays", "5  x,6", {{5}, {0}, {6}, endOfFile}}));

INSTANTIATE_TEST_SUITE_P(EmptyItems, ReadInteger, ::testing::Values(
    ReaderCase{"TwoCommas", ",,3", {{0}, {0}, {3}, endOfFile}},
    ReaderCase{"CommaBeforeLineEnd", "8,\r\n9", {{8}, {0}, {9}, endOfFile}},
    ReaderCase{"CommaBeforeLineFeed", "8,\n9", {{8}, {0}, {9}, endOfFile}},
    ReaderCase{"EmptyLineCrLf", "1\r\n\r\n2\r\n", {{1}, {0}, {2}, endOfFile}},
    ReaderCase{"EmptyLineLf", "1\n\n2\n", {{1}, {0}, {2}, endOfFile}},
    ReaderCase{"LineEndAloneIsOneItem", "\r\n", {{0}, endOfFile}},
    ReaderCase{"TextIsZero", "12abc,abc", {{12}, {0}, endOfFile}}));

INSTANTIATE_TEST_SUITE_P(EndOfFile, ReadInteger, ::testing::Values(
    ReaderCase{"EmptyFile", "", {endOfFile, endOfFile}},
    ReaderCase{"BlanksOnly", "   \t ", {endOfFile}},
    ReaderCase{"CtrlZInTheMiddle", "1,2\x1A" "3,4", {{1}, {2}, endOfFile, endOfFile}},
    ReaderCase{"CtrlZRightAfterAnItem", "5\x1A", {{5}, endOfFile}},
    ReaderCase{"CtrlZAfterBlanks", "5 ,  \x1A 7", {{5}, endOfFile}},
    ReaderCase{"ZeroBytesDropped", std::string("1\0" "2,\0" "3", 6), {{12}, {3}, endOfFile}},
    // A zero byte is no blank: it begins an item, which then is empty.
    ReaderCase{"ZeroByteBeginsAnItem", std::string(" \0 5", 4), {{0}, {5}, endOfFile}},
    ReaderCase{"ZeroByteAtTheEnd", std::string("5,\0", 3), {{5}, {0}, endOfFile}}));

// Zero bytes inside a line end or just before it are dropped with it, as a file of two-byte
// characters has them; where no line end follows they begin an item as anywhere else.
INSTANTIATE_TEST_SUITE_P(ZeroBytesAndLineEnds, ReadInteger, ::testing::Values(
    ReaderCase{"BetweenCarriageReturnAndLineFeed", std::string("1\r\0\n2\r\0\0\n3", 10),
               {{1}, {2}, {3}, endOfFile}},
    ReaderCase{"EmptyLineWithAZeroByte", std::string("1\r\n\r\0\n2", 8), {{1}, {0}, {2}, endOfFile}},
    ReaderCase{"AfterBlanksBeforeALineEnd", std::string("1 \0\r\n2 \0\n3", 11),
               {{1}, {2}, {3}, endOfFile}},
    ReaderCase{"TwoByteCharacters", std::string("6\0" "1\0\r\0\n\0" "1\0" "7\0\r\0\n\0", 16),
               {{61}, {17}, {0}, endOfFile}},
    ReaderCase{"AfterACarriageReturnWithoutLineFeed", std::string("1\r\0" "5", 4),
               {{1}, {5}, endOfFile}},
    ReaderCase{"AfterACarriageReturnAtTheEnd", std::string("1\r\0", 3), {{1}, {0}, endOfFile}},
    ReaderCase{"AfterBlanksBeforeAComma", std::string("1 \0,2", 5), {{1}, {0}, {2}, endOfFile}},
    ReaderCase{"AfterBlanksBeforeBlanks", std::string("1 \0 \r\n2", 7), {{1}, {0}, {2}, endOfFile}}));

// Items longer than one read of the buffer are converted as they come and give the value of
// their whole text, up to ItemByteLimit bytes with their separators.
const std::string longRun(ItemByteLimit - 40, '0');
INSTANTIATE_TEST_SUITE_P(LongItems, ReadInteger, ::testing::Values(
    ReaderCase{"LeadingZeros", longRun + "17,-" + longRun + "3\r\n", {{17}, {-3}, endOfFile}},
    // The value is formed in double precision first: 2.5000...01 is the double 2.5.
    ReaderCase{"LongFraction", "0." + longRun + "1E4057\r\n2.5" + longRun + "1",
               {{1}, {2}, endOfFile}},
    ReaderCase{"HalfwayWithLongZeros", "2.5" + longRun + ",3.5" + longRun, {{2}, {4}, endOfFile}},
    ReaderCase{"LongExponent", "7E" + longRun + "2,7E-" + longRun + "2",
               {{700}, {0}, endOfFile}},
    ReaderCase{"HugeIntegerPart", "1" + longRun + ",5", {fails(6), {5}, endOfFile}},
    ReaderCase{"TextBehindTheNumber", "12" + std::string(ItemByteLimit - 3, 'x') + ",4",
               {{12}, {4}, endOfFile}},
    ReaderCase{"TypeCharacterBehindLongDigits", longRun + "2.5%," + longRun + "9%",
               {fails(13), {9}, endOfFile}}));

// No file of the program has an item anywhere near ItemByteLimit bytes: a longer one, or a
// longer run of blanks or zero bytes (a huge sparse file), is refused with error 23 at once.
// The limit is per item: a file of many short items reads whole.
constexpr Read tooLong = fails(error::LineBufferOverflow);
std::string manyItems() {
  std::string text;
  for (int i = 0; i < 100'000; ++i) text += "  1 \r\n";
  return text + "2";
}
INSTANTIATE_TEST_SUITE_P(ItemLimit, ReadInteger, ::testing::Values(
    ReaderCase{"ItemOfExactlyTheLimit", std::string(ItemByteLimit - 2, '0') + "7,5",
               {{7}, {5}, endOfFile}},
    ReaderCase{"ItemOneByteLonger", std::string(ItemByteLimit - 1, '0') + "7,5", {tooLong}},
    ReaderCase{"BlanksBeforeAnItem", "1," + std::string(ItemByteLimit, ' ') + "2", {{1}, tooLong}},
    ReaderCase{"BlanksBehindAnItem", "1" + std::string(ItemByteLimit, ' ') + ",2", {tooLong}},
    ReaderCase{"ZeroBytes", "1\r\n" + std::string(3 * ItemByteLimit, '\0'), {{1}, tooLong}},
    ReaderCase{"ZeroBytesInALineEnd", "1\r" + std::string(ItemByteLimit, '\0') + "\n2",
               {tooLong}},
    ReaderCase{"ManyShortItems", manyItems(), {{1}, {1}, {1}}}));

INSTANTIATE_TEST_SUITE_P(Conversion, ReadInteger, ::testing::Values(
    ReaderCase{"RoundsHalfToEven", "2.5,3.5,-2.5,-3.5,7.0,2.51",
               {{2}, {4}, {-2}, {-4}, {7}, {3}, endOfFile}},
    ReaderCase{"Limits", "-32768,32767,-32768.5,32767.4", {{-32768}, {32767}, {-32768}, {32767}}},
    ReaderCase{"BeyondTheLimits", "40000,-32769,32767.5,1E20,1E999",
               {fails(6), fails(6), fails(6), fails(6), fails(6), endOfFile}},
    ReaderCase{"TypeCharacters", "2.5%,5%,1.5&,7&,3!",
               {fails(13), {5}, fails(13), {7}, {3}, endOfFile}},
    ReaderCase{"RadixAndExponent", "&H10,&O17,1E3,-1D2", {{16}, {15}, {1000}, {-100}}}));

struct SingleCase {
  const char* bytes;
  float value;
  int error = 0;
};

TEST(ReadSingle, RoundsToTheNearestSingle) {
  const SingleCase cases[] = {
      {"6", 6.0f},
      {"1E3", 1000.0f},
      {"2.5", 2.5f},
      {"0.1", 0.1f},
      {"16777217", 16777216.0f},
      {"-3.4028235E38", -FLT_MAX},
      {"1E-50", 0.0f},
      {"3.5E38", 0, error::Overflow},
      {"1E39", 0, error::Overflow},
      {"1E400", 0, error::Overflow},
      {"1.5&", 0, error::TypeMismatch},
      {"", 0, error::InputPastEnd},
  };
  for (const SingleCase& c : cases) {
    TempFolder folder;
    folder.write("ZRVMAX.DAT", c.bytes);
    NumberFileReader reader = NumberFileReader::open("ZRVMAX.DAT");
    float value = -1;
    EXPECT_EQ(errorOf([&] { value = reader.readSingle(); }), c.error) << c.bytes;
    if (c.error == 0) {
      EXPECT_EQ(value, c.value) << c.bytes;
    }
  }
}

TEST(ReaderOpen, RefusesWhatItCannotRead) {
  TempFolder folder;
  fs::create_directory("FOLDER.DAT");
  EXPECT_EQ(errorOf([] { NumberFileReader::open("ZRVMAX.DAT"); }), error::FileNotFound);
  EXPECT_EQ(errorOf([] { NumberFileReader::open("MISSING/ZARVDAT1.DAT"); }), error::FileNotFound);
  EXPECT_EQ(errorOf([] { NumberFileReader::open("FOLDER.DAT"); }), error::PathFileAccessError);
}

TEST(ReaderOpen, MissingFileErrorNamesTheFile) {
  TempFolder folder;
  try {
    NumberFileReader::open("ZRVMAX.DAT");
    FAIL() << "opened a missing file";
  } catch (const ErrorCode& failure) {
    EXPECT_EQ(failure.file(), "ZRVMAX.DAT");
  }
}

// A file named as it is on disk costs one open and one fstat; only a name not there is
// looked up in another letter case, and a link to nowhere named exactly is missing rather
// than a file whose name differs in case.
TEST(ReaderOpen, AnExactNameIsOpenedAtOnceAndOnlyAMissingOneLookedUp) {
  TempFolder folder;
  folder.write("ROBOT.ZRV", "1\r\n");
  folder.write("other.zrv", "2\r\n");
  ASSERT_EQ(symlink("nowhere", "OTHER.ZRV"), 0);
  static int looks = 0;
  const FileSystemCalls saved = fileSystemCalls();
  fileSystemCalls().stat = [](const char* path, struct stat* info) {
    ++looks;
    return systemFileCalls().stat(path, info);
  };
  fileSystemCalls().lstat = [](const char* path, struct stat* info) {
    ++looks;
    return systemFileCalls().lstat(path, info);
  };
  fileSystemCalls().fstat = [](int fd, struct stat* info) {
    ++looks;
    return systemFileCalls().fstat(fd, info);
  };
  const struct {
    const char* name;
    const char* found;  // nothing: error 53
    int looks;
  } cases[] = {{"ROBOT.ZRV", "ROBOT.ZRV", 1}, {"robot.zrv", "ROBOT.ZRV", 2},
               {"OTHER.ZRV", nullptr, 1}, {"other.zrv", "other.zrv", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    looks = 0;
    try {
      NumberFileReader reader = NumberFileReader::open(c.name);
      EXPECT_EQ(reader.fileName(), c.found ? c.found : "(none)");
    } catch (const ErrorCode& failure) {
      EXPECT_EQ(c.found, nullptr);
      EXPECT_EQ(failure.code(), error::FileNotFound);
    }
    EXPECT_EQ(looks, c.looks);
  }
  fileSystemCalls() = saved;
}

// Larger than one read buffer, so items and line ends straddle its edges.
TEST(ReaderBuffering, ReadsALongFileWhole) {
  TempFolder folder;
  std::string bytes;
  for (int i = 0; i < 5000; ++i) bytes += std::to_string(i - 2500) + (i % 7 == 0 ? "\r\n" : ",");
  folder.write("LONG.DAT", bytes);
  NumberFileReader reader = NumberFileReader::open("LONG.DAT");
  for (int i = 0; i < 5000; ++i) ASSERT_EQ(reader.readInteger(), i - 2500);
  EXPECT_EQ(errorOf([&] { reader.readInteger(); }), error::InputPastEnd);
}

// ---------------------------------------------------------------------------------------
// The leniency report

// Three integer reads with a report, then the look behind them: what the report holds.
struct LeniencyCase {
  const char* name;
  std::string bytes;
  std::vector<std::int16_t> values;
  std::vector<LenientItem> report;
};
void PrintTo(const LeniencyCase& c, std::ostream* out) { *out << c.name; }
class LeniencyReport : public ::testing::TestWithParam<LeniencyCase> {};

TEST_P(LeniencyReport, NamesEachItemTheReaderTurnedIntoSomethingElse) {
  TempFolder folder;
  folder.write("DATA.DAT", GetParam().bytes);
  NumberFileReader reader = NumberFileReader::open("DATA.DAT");
  std::vector<LenientItem> report;
  reader.reportLeniency(report);
  std::vector<std::int16_t> values;
  for (int i = 0; i < 3; ++i) values.push_back(reader.readInteger());
  reader.reportValuesAfterEnd();
  EXPECT_EQ(values, GetParam().values);
  ASSERT_EQ(report.size(), GetParam().report.size());
  for (std::size_t i = 0; i < report.size(); ++i) {
    const LenientItem& expected = GetParam().report[i];
    EXPECT_EQ(report[i].kind, expected.kind) << "entry " << i;
    EXPECT_EQ(report[i].item, expected.item) << "entry " << i;
    EXPECT_EQ(report[i].text, expected.text) << "entry " << i;
    EXPECT_EQ(report[i].value, expected.value) << "entry " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Items, LeniencyReport, ::testing::Values(
    // What the writer makes, and what a hand-made file may hold, is plain.
    LeniencyCase{"Plain", "1\r\n-2 , 3%\r\n\r\n , \r\n", {1, -2, 3}, {}},
    LeniencyCase{"PlainForms", "7.0,&H10,1E2", {7, 16, 100}, {}},
    LeniencyCase{"NotANumber", "#,12abc,,", {0, 12, 0},
                 {{Leniency::NotANumber, 1, "#", 0}, {Leniency::NotANumber, 2, "12abc", 12},
                  {Leniency::NotANumber, 3, "", 0}}},
    LeniencyCase{"NotWhole", "2.5,3.6,4", {2, 4, 4},
                 {{Leniency::NotWhole, 1, "2.5", 2}, {Leniency::NotWhole, 2, "3.6", 4}}},
    // The editor stops at these; with a report they read as 0 and the rest goes on.
    LeniencyCase{"EditorStops", "40000,1E999,2.5%", {0, 0, 0},
                 {{Leniency::BeyondRange, 1, "40000", 0}, {Leniency::BeyondRange, 2, "1E999", 0},
                  {Leniency::MisusedType, 3, "2.5%", 0}}},
    LeniencyCase{"ValuesAfterEnd", "1,2,3\r\n 4,5\r\n", {1, 2, 3},
                 {{Leniency::ValuesAfterEnd, 4, "4", 4}}},
    LeniencyCase{"TextAfterEnd", "1,2,3,\r\n\r\nnotes: " + std::string(30, 'x'), {1, 2, 3},
                 {{Leniency::ValuesAfterEnd, 4, "notes:", 0}}},
    LeniencyCase{"LongTextIsCut", std::string(30, 'y') + ",2,3", {0, 2, 3},
                 {{Leniency::NotANumber, 1, std::string(ItemTextLimit, 'y'), 0}}},
    LeniencyCase{"SeparatorsBeyondTheLimitHoldNothing",
                 "1,2,3\r\n" + std::string(2 * ItemByteLimit, ' ') + "9", {1, 2, 3}, {}}));

TEST(LeniencyReport, WithoutOneTheEditorsErrorsStand) {
  TempFolder folder;
  folder.write("DATA.DAT", "#,40000,2.5%");
  NumberFileReader reader = NumberFileReader::open("DATA.DAT");
  EXPECT_EQ(reader.readInteger(), 0);
  EXPECT_EQ(errorOf([&] { reader.readInteger(); }), error::Overflow);
  EXPECT_EQ(errorOf([&] { reader.readInteger(); }), error::TypeMismatch);
  EXPECT_EQ(reader.itemsRead(), 3);
}

// ---------------------------------------------------------------------------------------
// File names

TEST(ResolveFileName, PrefersTheExactNameThenOneThatDiffersInCase) {
  TempFolder folder;
  folder.write("zarvdat1.dat", "1");
  folder.write("ZarvDat2.Dat", "2");
  folder.write("ZARVDAT2.DAT", "2");
  folder.write("zrvmax.dat", "");
  EXPECT_EQ(resolveFileName("ZARVDAT1.DAT"), "zarvdat1.dat");
  EXPECT_EQ(resolveFileName("ZARVDAT2.DAT"), "ZARVDAT2.DAT");
  EXPECT_EQ(resolveFileName("zarvdat2.dat"), "ZARVDAT2.DAT");
  EXPECT_EQ(resolveFileName("ZARVDAT3.DAT"), "ZARVDAT3.DAT");
  EXPECT_EQ(resolveFileName("ZRVMAX.DA"), "ZRVMAX.DA");
}

TEST(ResolveFileName, ReaderAndWriterUseTheFileOfAnyCase) {
  TempFolder folder;
  folder.write("zarvdat1.dat", "4,5\r\n");
  NumberFileReader reader = NumberFileReader::open("ZARVDAT1.DAT");
  EXPECT_EQ(reader.readInteger(), 4);
  reader.close();

  NumberFileWriter writer = NumberFileWriter::open("ZARVDAT1.DAT");
  writer.writeLine({7});
  writer.close();
  EXPECT_EQ(folderNames(), std::vector<std::string>{"zarvdat1.dat"});
  EXPECT_EQ(folder.read("zarvdat1.dat"), "7\r\n");
}

// ---------------------------------------------------------------------------------------
// Writing

TEST(Writer, WritesLinesOfCommaSeparatedItems) {
  TempFolder folder;
  NumberFileWriter writer = NumberFileWriter::open("ZARVDAT1.DAT");
  writer.writeLine({61, 53, 7, 0});
  writer.writeLine({-1});
  const std::vector<std::int16_t> limits{0, -1, 32767, -32768};
  writer.writeLine(limits);
  writer.close();
  EXPECT_EQ(folder.read("ZARVDAT1.DAT"), "61,53,7,0\r\n-1\r\n0,-1,32767,-32768\r\n");
}

TEST(Writer, WhatItWritesReadsBack) {
  TempFolder folder;
  {
    NumberFileWriter writer = NumberFileWriter::open("ROUND.DAT");
    for (int i = -32768; i <= 32767; i += 97) writer.writeLine({static_cast<std::int16_t>(i), 0});
    writer.close();
  }
  NumberFileReader reader = NumberFileReader::open("ROUND.DAT");
  for (int i = -32768; i <= 32767; i += 97) {
    ASSERT_EQ(reader.readInteger(), i);
    ASSERT_EQ(reader.readInteger(), 0);
  }
  EXPECT_EQ(errorOf([&] { reader.readInteger(); }), error::InputPastEnd);
}

TEST(Writer, ReplacesALongerFileOnlyAtClose) {
  TempFolder folder;
  std::string old;
  for (int i = 0; i < 1000; ++i) old += std::to_string(i) + "\r\n";
  folder.write("ZARVDAT1.DAT", old);

  NumberFileWriter writer = NumberFileWriter::open("ZARVDAT1.DAT");
  writer.writeLine({1});
  writer.writeLine({2});
  writer.writeLine({3});
  EXPECT_EQ(folder.read("ZARVDAT1.DAT"), old);
  writer.close();
  EXPECT_EQ(folder.read("ZARVDAT1.DAT"), "1\r\n2\r\n3\r\n");
  EXPECT_EQ(folderNames(), std::vector<std::string>{"ZARVDAT1.DAT"});
}

TEST(Writer, NewFileIsHiddenUntilClose) {
  TempFolder folder;
  NumberFileWriter writer = NumberFileWriter::open("NEW.DAT");
  writer.writeLine({5});
  for (const std::string& name : folderNames()) EXPECT_EQ(name.front(), '.') << name;
  writer.close();
  EXPECT_EQ(folderNames(), std::vector<std::string>{"NEW.DAT"});
}

TEST(Writer, WithoutCloseLeavesTheOldFileAndNothingElse) {
  TempFolder folder;
  folder.write("ZARVDAT1.DAT", "9,9\r\n");
  {
    NumberFileWriter writer = NumberFileWriter::open("ZARVDAT1.DAT");
    writer.writeLine({1, 2});
  }
  {
    NumberFileWriter writer = NumberFileWriter::open("OTHER.DAT");
    writer.writeLine({1, 2});
  }
  EXPECT_EQ(folder.read("ZARVDAT1.DAT"), "9,9\r\n");
  EXPECT_EQ(folderNames(), std::vector<std::string>{"ZARVDAT1.DAT"});
}

TEST(Writer, MovedWriterKeepsOneFile) {
  TempFolder folder;
  NumberFileWriter first = NumberFileWriter::open("A.DAT");
  first.writeLine({1});
  NumberFileWriter second = std::move(first);
  second.writeLine({2});
  second.close();
  EXPECT_EQ(folder.read("A.DAT"), "1\r\n2\r\n");
  EXPECT_EQ(folderNames(), std::vector<std::string>{"A.DAT"});
}

mode_t permissionsOf(const char* name) {
  struct stat info;
  EXPECT_EQ(::stat(name, &info), 0);
  return info.st_mode & 07777;
}

TEST(Writer, KeepsTheOldPermissionsAndGivesNewFilesTheUmasksOnes) {
  TempFolder folder;
  folder.write("OLD.DAT", "1\r\n");
  ::chmod("OLD.DAT", 0640);
  const mode_t previousMask = ::umask(027);
  for (const char* name : {"OLD.DAT", "NEW.DAT"}) {
    NumberFileWriter writer = NumberFileWriter::open(name);
    writer.writeLine({2});
    writer.close();
  }
  ::umask(previousMask);
  EXPECT_EQ(permissionsOf("OLD.DAT"), 0640u);
  EXPECT_EQ(permissionsOf("NEW.DAT"), 0640u);
}

TEST(Writer, ReplacesTheFileALinkPointsTo) {
  TempFolder folder;
  fs::create_directory("real");
  folder.write("real/ROBOT.DAT", "old\r\n");
  fs::create_symlink("real/ROBOT.DAT", "ZARVDAT1.DAT");
  NumberFileWriter writer = NumberFileWriter::open("ZARVDAT1.DAT");
  writer.writeLine({3});
  writer.close();
  EXPECT_TRUE(fs::is_symlink("ZARVDAT1.DAT"));
  EXPECT_EQ(folder.read("real/ROBOT.DAT"), "3\r\n");
  EXPECT_EQ(folderNames(), (std::vector<std::string>{"ZARVDAT1.DAT", "real"}));
}

// A file without write bits is the PC's read-only file; root must not replace it either.
TEST(WriterOpen, RefusesReadOnlyFilesAndFolders) {
  TempFolder folder;
  folder.write("LOCKED.DAT", "1,2,3\r\n");
  ::chmod("LOCKED.DAT", 0444);
  fs::create_directory("FOLDER.DAT");
  EXPECT_EQ(errorOf([] { NumberFileWriter::open("LOCKED.DAT"); }), error::PathFileAccessError);
  EXPECT_EQ(errorOf([] { NumberFileWriter::open("locked.dat"); }), error::PathFileAccessError);
  EXPECT_EQ(errorOf([] { NumberFileWriter::open("FOLDER.DAT"); }), error::PathFileAccessError);
  EXPECT_EQ(errorOf([] { NumberFileWriter::open("MISSING/ZARVDAT1.DAT"); }), error::PathNotFound);
  EXPECT_EQ(folder.read("LOCKED.DAT"), "1,2,3\r\n");
  EXPECT_EQ(permissionsOf("LOCKED.DAT"), 0444u);
  EXPECT_EQ(folderNames(), (std::vector<std::string>{"FOLDER.DAT", "LOCKED.DAT"}));
}

// ---------------------------------------------------------------------------------------
// Failures of the operating system, made through the seam

// Puts the real calls back however the test ends.
void writeTwoLinesIn(const char* name) {
  NumberFileWriter writer = NumberFileWriter::open(name);
  writer.writeLine({1, 2});
  writer.writeLine({3});
  writer.close();
}
void writeTwoLines(const char* name) { writeTwoLinesIn(name); }

class FileSystemCallsOverride {
 public:
  FileSystemCallsOverride() : saved_(fileSystemCalls()) {}
  ~FileSystemCallsOverride() { fileSystemCalls() = saved_; }
  FileSystemCalls& calls() { return fileSystemCalls(); }

 private:
  FileSystemCalls saved_;
};

// What the fake calls do: how many bytes the disk still takes, and the errno they fail with.
std::size_t bytesLeft = 0;
int failure = 0;
int interruptions = 0;

ssize_t writeUntilFull(int fd, const void* data, std::size_t size) {
  if (bytesLeft == 0) {
    errno = ENOSPC;
    return -1;
  }
  const std::size_t count = std::min(size, bytesLeft);
  bytesLeft -= count;
  return systemFileCalls().write(fd, data, count);
}
ssize_t writeThreeBytesAtATime(int fd, const void* data, std::size_t size) {
  if (interruptions > 0) {
    --interruptions;
    errno = EINTR;
    return -1;
  }
  ++interruptions;
  return systemFileCalls().write(fd, data, std::min<std::size_t>(size, 3));
}
int failingFsync(int) {
  errno = failure;
  return -1;
}
int failingFchmod(int, mode_t) {
  errno = failure;
  return -1;
}
int failingClose(int fd) {
  systemFileCalls().close(fd);
  errno = failure;
  return -1;
}
int failingRename(const char*, const char*) {
  errno = failure;
  return -1;
}
int failingOpen(const char*, int, mode_t) {
  errno = failure;
  return -1;
}
ssize_t failingRead(int, void*, std::size_t) {
  errno = failure;
  return -1;
}

struct WriterFailure {
  const char* name;
  std::function<void(FileSystemCalls&)> install;
  int expected;
};

void PrintTo(const WriterFailure& c, std::ostream* out) { *out << c.name; }

class WriterCloseFailure : public ::testing::TestWithParam<WriterFailure> {};

// Whatever step fails, the old file stays byte for byte and no new file is left behind.
TEST_P(WriterCloseFailure, LeavesTheOldFileWhole) {
  TempFolder folder;
  const std::string old = "1,2,3\r\n4,5,6\r\n";
  folder.write("ZARVDAT1.DAT", old);
  ::chmod("ZARVDAT1.DAT", 0640);
  FileSystemCallsOverride seam;
  NumberFileWriter writer = NumberFileWriter::open("ZARVDAT1.DAT");
  for (int line = 0; line < 100; ++line) writer.writeLine({1000, 2000, 3000});
  GetParam().install(seam.calls());
  EXPECT_EQ(errorOf([&] { writer.close(); }), GetParam().expected);
  EXPECT_EQ(folder.read("ZARVDAT1.DAT"), old);
  EXPECT_EQ(permissionsOf("ZARVDAT1.DAT"), 0640u);
  EXPECT_EQ(folderNames(), std::vector<std::string>{"ZARVDAT1.DAT"});
}

INSTANTIATE_TEST_SUITE_P(Steps, WriterCloseFailure, ::testing::Values(
    WriterFailure{"DiskFullAtOnce", [](FileSystemCalls& c) { bytesLeft = 0; c.write = writeUntilFull; }, 61},
    WriterFailure{"DiskFullAfter100Bytes", [](FileSystemCalls& c) { bytesLeft = 100; c.write = writeUntilFull; }, 61},
    WriterFailure{"FlushFails", [](FileSystemCalls& c) { failure = EIO; c.fsync = failingFsync; }, 57},
    WriterFailure{"FlushFindsNoRoom", [](FileSystemCalls& c) { failure = ENOSPC; c.fsync = failingFsync; }, 61},
    WriterFailure{"PermissionsFail", [](FileSystemCalls& c) { failure = EIO; c.fchmod = failingFchmod; }, 57},
    WriterFailure{"CloseFails", [](FileSystemCalls& c) { failure = EDQUOT; c.close = failingClose; }, 61},
    WriterFailure{"RenameRefused", [](FileSystemCalls& c) { failure = EBUSY; c.rename = failingRename; }, 70},
    WriterFailure{"RenameFails", [](FileSystemCalls& c) { failure = EIO; c.rename = failingRename; }, 57}));

TEST(WriterWrites, CarryOnAfterShortAndInterruptedWrites) {
  TempFolder folder;
  FileSystemCallsOverride seam;
  interruptions = 0;
  seam.calls().write = writeThreeBytesAtATime;
  NumberFileWriter writer = NumberFileWriter::open("ZARVDAT1.DAT");
  writer.writeLine({12345, -32768, 7});
  writer.close();
  EXPECT_EQ(folder.read("ZARVDAT1.DAT"), "12345,-32768,7\r\n");
}

struct OpenFailure {
  int errnoValue;
  int onRead;
  int onWrite;
};

TEST(OpenFailures, MapTheOperatingSystemsReason) {
  const OpenFailure cases[] = {
      {EMFILE, 67, 67}, {EACCES, 70, 70}, {EROFS, 70, 70}, {ENOENT, 53, 76}, {ENOSPC, 61, 61},
  };
  for (const OpenFailure& c : cases) {
    TempFolder folder;
    folder.write("ZARVDAT1.DAT", "1\r\n");
    FileSystemCallsOverride seam;
    failure = c.errnoValue;
    seam.calls().open = failingOpen;
    EXPECT_EQ(errorOf([] { NumberFileReader::open("ZARVDAT1.DAT"); }), c.onRead) << c.errnoValue;
    EXPECT_EQ(errorOf([] { NumberFileWriter::open("ZARVDAT1.DAT"); }), c.onWrite) << c.errnoValue;
    EXPECT_EQ(folder.read("ZARVDAT1.DAT"), "1\r\n");
    EXPECT_EQ(folderNames(), std::vector<std::string>{"ZARVDAT1.DAT"});
  }
}

TEST(ReadFailures, DeviceErrorWhileReading) {
  TempFolder folder;
  folder.write("ZARVDAT1.DAT", "1\r\n");
  FileSystemCallsOverride seam;
  NumberFileReader reader = NumberFileReader::open("ZARVDAT1.DAT");
  failure = EIO;
  seam.calls().read = failingRead;
  EXPECT_EQ(errorOf([&] { reader.readInteger(); }), error::DeviceIoError);
}

// ---------------------------------------------------------------------------------------
// Files that are not plain files

// A pipe without a writer, a socket and devices of the name: refused with 75 at once,
// neither waiting for a writer nor reading without end.
TEST(NotAPlainFile, ReaderAndWriterRefuseItAtOnce) {
  TempFolder folder;
  ASSERT_EQ(::mkfifo("PIPE.DAT", 0644), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", "SOCKET.DAT");
  ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  fs::create_symlink("/dev/zero", "ZERO.DAT");
  fs::create_symlink("/dev/null", "NULL.DAT");
  for (const char* name : {"PIPE.DAT", "pipe.dat", "SOCKET.DAT", "ZERO.DAT", "NULL.DAT"}) {
    EXPECT_EQ(errorOf([&] { NumberFileReader::open(name); }), error::PathFileAccessError) << name;
    EXPECT_EQ(errorOf([&] { NumberFileWriter::open(name); }), error::PathFileAccessError) << name;
  }
  ::close(sock);
  EXPECT_EQ(folderNames(),
            (std::vector<std::string>{"NULL.DAT", "PIPE.DAT", "SOCKET.DAT", "ZERO.DAT"}));
}

int fchmodCalls = 0;
int countedFailingFchmod(int fd, mode_t mode) {
  ++fchmodCalls;
  return failingFchmod(fd, mode);
}

// A file system that keeps no modes (FAT through FUSE) refuses fchmod: the file is written
// all the same. A temporary that has the wanted mode already is not changed at all.
TEST(WriterModes, AFileSystemWithoutModesIsNoFailure) {
  for (const int refusal : {ENOSYS, ENOTSUP, EPERM}) {
    SCOPED_TRACE(strerrordesc_np(refusal));
    TempFolder folder;
    folder.write("ROBOT.ZRV", "1\r\n");
    ::chmod("ROBOT.ZRV", 0640);
    FileSystemCallsOverride seam;
    failure = refusal;
    seam.calls().fchmod = failingFchmod;
    writeTwoLinesIn("ROBOT.ZRV");
    writeTwoLinesIn("NEW.ZRV");
    EXPECT_EQ(folder.read("ROBOT.ZRV"), "1,2\r\n3\r\n");
    EXPECT_EQ(folder.read("NEW.ZRV"), "1,2\r\n3\r\n");
    EXPECT_EQ(folderNames(), (std::vector<std::string>{"NEW.ZRV", "ROBOT.ZRV"}));
  }
  TempFolder folder;
  folder.write("OWN.ZRV", "1\r\n");
  ::chmod("OWN.ZRV", 0600);
  FileSystemCallsOverride seam;
  failure = EIO;
  fchmodCalls = 0;
  seam.calls().fchmod = countedFailingFchmod;
  writeTwoLinesIn("OWN.ZRV");
  EXPECT_EQ(fchmodCalls, 0);
  EXPECT_EQ(folder.read("OWN.ZRV"), "1,2\r\n3\r\n");
}

// ---------------------------------------------------------------------------------------
// Rewriting in place

ino_t inodeOf(const char* name) {
  struct stat info;
  EXPECT_EQ(::stat(name, &info), 0);
  return info.st_ino;
}


TEST(InPlace, AFileWithASecondNameStaysOneFile) {
  TempFolder folder;
  folder.write("ROBOT.ZRV", std::string(5000, '9') + "\r\n");
  fs::create_hard_link("ROBOT.ZRV", "COPY.ZRV");
  const ino_t before = inodeOf("ROBOT.ZRV");
  writeTwoLines("ROBOT.ZRV");
  EXPECT_EQ(folder.read("ROBOT.ZRV"), "1,2\r\n3\r\n");
  EXPECT_EQ(folder.read("COPY.ZRV"), "1,2\r\n3\r\n");
  EXPECT_EQ(inodeOf("ROBOT.ZRV"), before);
  EXPECT_EQ(folderNames(), (std::vector<std::string>{"COPY.ZRV", "ROBOT.ZRV"}));
}

// A folder that refuses new files: the current one (relative names); the state folder
// elsewhere still takes the journal.
int refuseNewFiles(const char* path, int flags, mode_t mode) {
  if ((flags & O_CREAT) != 0 && path[0] != '/') {
    errno = EACCES;
    return -1;
  }
  return systemFileCalls().open(path, flags, mode);
}
int refuseNewFilesAt(int dirfd, const char* path, int flags, mode_t mode) {
  struct stat folder {}, current {};
  if ((flags & O_CREAT) != 0 && ::fstat(dirfd, &folder) == 0 && ::stat(".", &current) == 0 &&
      folder.st_dev == current.st_dev && folder.st_ino == current.st_ino) {
    errno = EACCES;
    return -1;
  }
  return systemFileCalls().openat(dirfd, path, flags, mode);
}
void refuseNewFilesHere(FileSystemCalls& calls) {
  calls.open = refuseNewFiles;
  calls.openat = refuseNewFilesAt;
}
int refuseOwner(int, uid_t, gid_t) {
  errno = EPERM;
  return -1;
}

// A folder the program may not write, and an owner it may not give: the file is rewritten
// in place and keeps its owner, its mode and its place.
TEST(InPlace, WhereNoNewFileCanTakeItsPlace) {
  struct Case {
    const char* label;
    void (*install)(FileSystemCalls&);
  };
  const Case cases[] = {
      {"folder not writable", refuseNewFilesHere},
      {"owner cannot be given", [](FileSystemCalls& c) { c.fchown = refuseOwner; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    const StateFolder state;
    folder.write("ZARVDAT1.DAT", "7\r\n");
    ::chmod("ZARVDAT1.DAT", 0604);
    // Someone else's file, as far as the owner check goes (root may hand it over).
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown("ZARVDAT1.DAT", 4321, 4321), 0);
    }
    const ino_t before = inodeOf("ZARVDAT1.DAT");
    FileSystemCallsOverride seam;
    c.install(seam.calls());
    writeTwoLines("ZARVDAT1.DAT");
    EXPECT_EQ(folder.read("ZARVDAT1.DAT"), "1,2\r\n3\r\n");
    EXPECT_EQ(inodeOf("ZARVDAT1.DAT"), before);
    EXPECT_EQ(permissionsOf("ZARVDAT1.DAT"), 0604u);
    EXPECT_EQ(folderNames(), std::vector<std::string>{"ZARVDAT1.DAT"});
    EXPECT_EQ(state.journalCount(), 0u);
  }
}

// Where neither the folder nor the state folder takes a journal, the rewrite is refused
// and the file is not touched.
TEST(InPlace, WithoutAPlaceForTheJournalNothingChanges) {
  TempFolder folder;
  const StateFolder state;
  fs::create_directories(state.journals().parent_path());
  fs::permissions(state.journals().parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
  folder.write("ROBOT.ZRV", "7\r\n");
  fs::create_hard_link("ROBOT.ZRV", "COPY.ZRV");
  FileSystemCallsOverride seam;
  refuseNewFilesHere(seam.calls());
  // Root may write any folder: the state folder's refusal is made through the seam.
  seam.calls().mkdir = [](const char*, mode_t) {
    errno = EACCES;
    return -1;
  };
  EXPECT_EQ(errorOf([] { writeTwoLines("ROBOT.ZRV"); }), error::PermissionDenied);
  EXPECT_EQ(folder.read("ROBOT.ZRV"), "7\r\n");
  EXPECT_EQ(folderNames(), (std::vector<std::string>{"COPY.ZRV", "ROBOT.ZRV"}));
}

// A save onto a huge file with a second name reads no more of it than the new content
// covers: a sparse file of 4 GB is rewritten without holding it.
TEST(InPlace, AHugeFileIsRewrittenWithoutReadingItWhole) {
  TempFolder folder;
  {
    const int fd = ::open("HUGE.ZRV", O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{4} << 30), 0);
    ::close(fd);
  }
  fs::create_hard_link("HUGE.ZRV", "COPY.ZRV");
  FileSystemCallsOverride seam;
  static std::size_t bytesRead;
  bytesRead = 0;
  seam.calls().pread = [](int fd, void* buffer, std::size_t size, off_t offset) {
    const ssize_t count = systemFileCalls().pread(fd, buffer, size, offset);
    if (count > 0) bytesRead += static_cast<std::size_t>(count);
    return count;
  };
  writeTwoLines("HUGE.ZRV");
  EXPECT_EQ(folder.read("COPY.ZRV"), "1,2\r\n3\r\n");
  EXPECT_LE(bytesRead, 8u);
}

TEST(InPlace, NewFileInAFolderThatRefusesNewFilesIsRefused) {
  TempFolder folder;
  FileSystemCallsOverride seam;
  seam.calls().open = refuseNewFiles;
  EXPECT_EQ(errorOf([] { NumberFileWriter::open("NEW.ZRV"); }), error::PermissionDenied);
  EXPECT_EQ(folderNames(), std::vector<std::string>{});
}

// What the fake disk does in place: the errno of the reservation, and how many bytes the
// positioned writes still take.
int reservation = 0;
std::size_t pwriteBytesLeft = 0;
int pwrites = 0;

int fakeReservation(int fd, off_t offset, off_t length) {
  if (reservation != 0) {
    errno = reservation;
    return -1;
  }
  return systemFileCalls().fallocate(fd, offset, length);
}
// Fails once when the bytes run out; the old bytes then fit again where they were.
ssize_t pwriteUntilFull(int fd, const void* data, std::size_t size, off_t offset) {
  ++pwrites;
  if (pwriteBytesLeft == 0) {
    pwriteBytesLeft = SIZE_MAX;
    errno = ENOSPC;
    return -1;
  }
  const std::size_t count = std::min(size, pwriteBytesLeft);
  pwriteBytesLeft -= count;
  return systemFileCalls().pwrite(fd, data, count, offset);
}

struct InPlaceCase {
  const char* label;
  std::size_t oldLength;
  int reservation;
  std::size_t bytesTheDiskTakes;
  int expected;
  int pwritesAtMost;  // -1 for any number
};

// A file with a second name grows or shrinks in place. A full disk fails before an old byte
// changes, where the file system can reserve room and where it cannot; whatever fails, the
// old bytes are back.
TEST(InPlace, AFailureLeavesTheOldBytes) {
  const InPlaceCase cases[] = {
      {"grows", 10, 0, SIZE_MAX, 0, -1},
      {"shrinks", 20000, 0, SIZE_MAX, 0, -1},
      {"no room to reserve", 10, ENOSPC, SIZE_MAX, error::DiskFull, 0},
      {"reserving fails", 10, EIO, SIZE_MAX, error::DeviceIoError, 0},
      {"cannot reserve, grows", 10, EOPNOTSUPP, SIZE_MAX, 0, -1},
      {"cannot reserve, disk full beyond the old end", 10, EOPNOTSUPP, 100, error::DiskFull, -1},
      {"disk full over the old bytes", 20000, 0, 3000, error::DiskFull, -1},
  };
  for (const InPlaceCase& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    const std::string old = std::string(c.oldLength - 2, '8') + "\r\n";
    folder.write("ROBOT.ZRV", old);
    fs::create_hard_link("ROBOT.ZRV", "COPY.ZRV");
    FileSystemCallsOverride seam;
    reservation = c.reservation;
    pwriteBytesLeft = c.bytesTheDiskTakes;
    pwrites = 0;
    seam.calls().fallocate = fakeReservation;
    seam.calls().pwrite = pwriteUntilFull;
    NumberFileWriter writer = NumberFileWriter::open("ROBOT.ZRV");
    std::string expected;
    for (std::int16_t line = 0; line < 1000; ++line) {
      writer.writeLine({-1234, line});
      expected += "-1234," + std::to_string(line) + "\r\n";
    }
    EXPECT_EQ(errorOf([&] { writer.close(); }), c.expected);
    pwriteBytesLeft = SIZE_MAX;
    EXPECT_EQ(folder.read("ROBOT.ZRV"), c.expected == 0 ? expected : old);
    EXPECT_EQ(folder.read("COPY.ZRV"), folder.read("ROBOT.ZRV"));
    if (c.pwritesAtMost >= 0) {
      EXPECT_LE(pwrites, c.pwritesAtMost);
    }
    EXPECT_EQ(folderNames(), (std::vector<std::string>{"COPY.ZRV", "ROBOT.ZRV"}));
  }
}

// ---------------------------------------------------------------------------------------
// Temporaries

TEST(Temporary, IsReadableByItsOwnerOnlyUntilItTakesItsPlace) {
  TempFolder folder;
  folder.write("OLD.DAT", "1\r\n");
  ::chmod("OLD.DAT", 0644);
  const mode_t previousMask = ::umask(0);
  for (const char* name : {"OLD.DAT", "NEW.DAT"}) {
    SCOPED_TRACE(name);
    NumberFileWriter writer = NumberFileWriter::open(name);
    writer.writeLine({2});
    std::vector<std::string> temporaries;
    for (const std::string& entry : folderNames()) {
      if (entry.ends_with(".tmp")) temporaries.push_back(entry);
    }
    ASSERT_EQ(temporaries.size(), 1u);
    EXPECT_EQ(permissionsOf(temporaries[0].c_str()), 0600u);
    writer.close();
  }
  ::umask(previousMask);
  EXPECT_EQ(permissionsOf("OLD.DAT"), 0644u);
  EXPECT_EQ(permissionsOf("NEW.DAT"), 0666u);
}

// A process number that no process has: one of a child that has ended.
pid_t endedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

TEST(Temporary, StaleOnesOfEndedProcessesAreRemovedAtStart) {
  TempFolder folder;
  const std::string ended = std::to_string(endedProcess());
  const std::string own = std::to_string(::getpid());
  const std::vector<std::string> stale = {
      ".ZARVDAT1.DAT." + ended + ".0.tmp", ".KEEP.ZRV." + ended + ".17.tmp",
      ".robot.mox." + ended + ".2.tmp", ".MOX.TXT." + ended + ".0.tmp",
      // the hidden name a new workspace file is written under, and its own temporary
      "..ZRVMAX.DAT." + ended + ".0.tmp." + ended + ".0.tmp"};
  const std::vector<std::string> kept = {
      ".ZARVDAT2.DAT." + own + ".0.tmp",  // this process is writing it
      ".ZARVDAT3.DAT.1.0.tmp",            // process 1 runs
      "ZARVDAT4.DAT." + ended + ".0.tmp",  // not hidden: not a temporary of the program
      "." + ended + ".0.tmp",              // no file name in it
      ".ZARVDAT5.DAT." + ended + ".x.tmp",
      ".ZARVDAT6.DAT." + ended + ".0.tmpx",
      ".ZARVDAT7.DAT.12a.0.tmp",
      ".notes." + ended + ".1.tmp",  // a hidden file of the user's in the same shape
      ".NOTES.TXT." + ended + ".1.tmp",
      "ZARVDAT1.DAT",
  };
  for (const std::string& name : stale) folder.write(name, "half");
  for (const std::string& name : kept) folder.write(name, "keep");
  fs::create_directory(".FOLDER.ZRV." + ended + ".0.tmp");
  std::vector<std::string> leftAlone;
  EXPECT_EQ(removeStaleTemporaries(TestWrittenFiles, leftAlone), static_cast<int>(stale.size()));
  std::vector<std::string> expected = kept;
  expected.push_back(".FOLDER.ZRV." + ended + ".0.tmp");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folderNames(), expected);
}

// ---------------------------------------------------------------------------------------
// A folder that cannot be read

DIR* failingOpendir(const char*) {
  errno = failure;
  return nullptr;
}
dirent* failingReaddir(DIR*) {
  errno = failure;
  return nullptr;
}

// With the name in other letter case on disk, a failing scan must not lead to a second file
// under the name as typed.
TEST(FolderScanFailure, RaisesItsErrorAndWritesNothing) {
  struct Case {
    const char* label;
    int errnoValue;
    void (*install)(FileSystemCalls&);
    int expected;
  };
  const Case cases[] = {
      {"opendir", EIO, [](FileSystemCalls& c) { c.opendir = failingOpendir; }, 57},
      {"readdir", EIO, [](FileSystemCalls& c) { c.readdir = failingReaddir; }, 57},
      {"opendir refused", EACCES, [](FileSystemCalls& c) { c.opendir = failingOpendir; }, 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    folder.write("zarvdat1.dat", "5\r\n");
    FileSystemCallsOverride seam;
    failure = c.errnoValue;
    c.install(seam.calls());
    EXPECT_EQ(errorOf([] { NumberFileWriter::open("ZARVDAT1.DAT"); }), c.expected);
    EXPECT_EQ(errorOf([] { NumberFileReader::open("ZARVDAT1.DAT"); }), c.expected);
    // The exact name needs no scan.
    EXPECT_EQ(errorOf([] { NumberFileReader::open("zarvdat1.dat"); }), 0);
    EXPECT_EQ(folderNames(), std::vector<std::string>{"zarvdat1.dat"});
  }
}

}  // namespace
