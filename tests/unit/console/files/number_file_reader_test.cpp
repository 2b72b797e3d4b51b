// The reader of data files: its item rules byte for byte, the report of what it read
// leniently, and the errors of files it cannot read.
#include "console/files/number_file_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "console/text/error_code.h"
#include "support/error_of.h"
#include "support/file_system_calls_override.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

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
// than a file whose name differs in case (the link and where it points are looked at, as a
// link is followed only by its owner's right to it).
TEST(ReaderOpen, AnExactNameIsOpenedAtOnceAndOnlyAMissingOneLookedUp) {
  TempFolder folder;
  folder.write("ROBOT.ZRV", "1\r\n");
  folder.write("other.zrv", "2\r\n");
  ASSERT_EQ(symlink("nowhere", "OTHER.ZRV"), 0);
  static int looks = 0;
  FileSystemCallsOverride seam;
  seam.calls().stat = [](const char* path, struct stat* info) {
    ++looks;
    return systemFileCalls().stat(path, info);
  };
  seam.calls().lstat = [](const char* path, struct stat* info) {
    ++looks;
    return systemFileCalls().lstat(path, info);
  };
  seam.calls().fstat = [](int fd, struct stat* info) {
    ++looks;
    return systemFileCalls().fstat(fd, info);
  };
  const struct {
    const char* name;
    const char* found;  // nothing: error 53
    int looks;
  } cases[] = {{"ROBOT.ZRV", "ROBOT.ZRV", 1}, {"robot.zrv", "ROBOT.ZRV", 2},
               {"OTHER.ZRV", nullptr, 2}, {"other.zrv", "other.zrv", 1}};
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
// Failures of the operating system, made through the seam

int failure = 0;

ssize_t failingRead(int, void*, std::size_t) {
  errno = failure;
  return -1;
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

}  // namespace
