// The check's findings as data: each kind of finding at its item, with the words the report
// prints; a value the editor stops at is not judged; a leniency is told once per kind; the
// report keeps the order of the file.
#include "tools/robot_findings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "workspace/bare_programs.h"
#include "workspace/robot_records.h"

namespace {

// The robot of a new workspace, which the editor would make.
Robot standardRobot() { return Robot{DefaultProgram, StandardHardware}; }

LenientItem lenient(Leniency kind, int item, const std::string& text, double value) {
  LenientItem entry;
  entry.kind = kind;
  entry.item = item;
  entry.text = text;
  entry.value = value;
  entry.length = text.size();
  return entry;
}

std::vector<std::string> texts(const std::vector<Finding>& findings) {
  std::vector<std::string> result;
  for (const Finding& finding : findings) result.push_back(finding.text);
  return result;
}

TEST(RobotFindings, AWholeStandardRobotHasNone) {
  EXPECT_TRUE(programFindings(standardRobot(), FileKind::Robot, RecordItems, {}).empty());
  EXPECT_TRUE(
      programFindings(standardRobot(), FileKind::BareProgram, RecordCells, {}).empty());
}

// A cell lies at another item in a record (column by column) than in a bare program (row by
// row); the hardware is judged in a robot only.
TEST(RobotFindings, UnknownCodesAndHardwareOutsideTheLimitsAtTheirItems) {
  Robot robot = standardRobot();
  robot.program.at(9, 4) = 41;
  robot.program.at(16, 9) = -1;
  robot.hardware.chassisType = 0;
  robot.hardware.armor = 35;

  const std::vector<Finding> record = programFindings(robot, FileKind::Robot, RecordItems, {});
  ASSERT_EQ(record.size(), 4u);
  EXPECT_EQ(record[0].item, recordItemOfCell(9, 4));
  EXPECT_EQ(record[0].text, "(9, 4): unknown code 41");
  EXPECT_EQ(record[1].item, recordItemOfCell(16, 9));
  EXPECT_EQ(record[1].text, "(16, 9): unknown code -1");
  EXPECT_EQ(record[2].text, "chassis type 0 is outside 1 to 5");
  EXPECT_EQ(record[3].text, "armor 35 is not 10 to 200 in steps of 10");
  for (const Finding& finding : {record[2], record[3]}) EXPECT_GT(finding.item, RecordCells);

  const std::vector<Finding> bare = programFindings(robot, FileKind::BareProgram, RecordCells, {});
  ASSERT_EQ(bare.size(), 2u);
  EXPECT_EQ(bare[0].item, bareProgramItemOfCell(9, 4));
  EXPECT_EQ(bare[0].text, "(9, 4): unknown code 41");
}

// A read that stopped early leaves the items behind it unjudged, and an item the editor
// stops at (beyond the range, a misused type) is told as such, not by the value read.
TEST(RobotFindings, ItemsNotReadOrStoppedAtAreNotJudgedByValue) {
  Robot robot = standardRobot();
  robot.program.at(1, 1) = 41;  // item 1
  robot.program.at(1, 2) = 41;  // item 2
  robot.program.at(2, 1) = 41;  // item 10, behind the read
  const std::vector<Finding> findings = programFindings(
      robot, FileKind::Robot, 5, {lenient(Leniency::BeyondRange, 2, "99999", 99999)});
  EXPECT_EQ(texts(findings),
            (std::vector<std::string>{
                "value 2 \"99999\" is beyond the 16-bit range; the editor stops at it with error 6",
                "(1, 1): unknown code 41"}));
}

TEST(RobotFindings, EachLeniencyOnceAtItsFirstItemInTheWordsOfItsFile) {
  const std::vector<LenientItem> report = {
      lenient(Leniency::NotANumber, 3, "#", 0),   lenient(Leniency::NotANumber, 7, "x", 0),
      lenient(Leniency::NotWhole, 4, "2.5", 3),   lenient(Leniency::MisusedType, 5, "1%2", 1),
      lenient(Leniency::ValuesAfterEnd, 150, "7", 7)};
  EXPECT_EQ(texts(programFindings(standardRobot(), FileKind::Robot, RecordItems, report)),
            (std::vector<std::string>{
                "value 3 \"#\" is not a number; read as 0",
                "value 4 \"2.5\" is not a whole number; read as 3",
                "value 5 \"1%2\" has a misused type character; the editor stops at it with error 13",
                "value 150 \"7\" and what follows the record are never read"}));
  EXPECT_EQ(texts(programFindings(standardRobot(), FileKind::BareProgram, RecordCells,
                                  {lenient(Leniency::ValuesAfterEnd, 145, "7", 7)})),
            std::vector<std::string>{"value 145 \"7\" and what follows the program are never read"});
  EXPECT_EQ(texts(maxFileFindings(true, 2, 2, {lenient(Leniency::BeyondRange, 1, "1e40", 1e40)})),
            std::vector<std::string>{
                "value 1 \"1e40\" is too large; the editor stops at it with error 6"});
}

// Quotes and backslashes are escaped so that the item's end stays clear, control bytes by
// the programs' one rule, and an item longer than what was kept ends in "...".
TEST(RobotFindings, AQuotedItemShowsWhereItEnds) {
  LenientItem item = lenient(Leniency::NotANumber, 1, "a\"b\\c\x1b", 0);
  item.length = item.text.size() + 10;
  const std::vector<Finding> findings =
      programFindings(standardRobot(), FileKind::Robot, RecordItems, {item});
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].text.substr(0, 16), "value 1 \"a\\\"b\\\\c");
  EXPECT_EQ(findings[0].text.find('\x1b'), std::string::npos);
  EXPECT_NE(findings[0].text.find("...\" is not a number"), std::string::npos);
}

// A count that is no whole number is shown in the display form, as the editor prints it.
TEST(RobotFindings, ARobotCountOutsideOneToSixOnlyWhereOneWasRead) {
  EXPECT_EQ(texts(maxFileFindings(true, 0, 7, {})),
            std::vector<std::string>{"robot count 7 is outside 1 to 6"});
  EXPECT_EQ(texts(maxFileFindings(true, 0, 0.5, {})),
            std::vector<std::string>{"robot count .5 is outside 1 to 6"});
  EXPECT_TRUE(maxFileFindings(true, 6, 6, {}).empty());
  EXPECT_TRUE(maxFileFindings(false, 0, 0, {}).empty());
}

TEST(RobotFindings, AReadThatStoppedEarlySaysWhereAndWhy) {
  struct Case {
    const char* what;
    int code;
    FileKind kind;
    int itemsRead;
    std::string expected;  // empty: the file cannot be read at all
  };
  const Case cases[] = {
      {"a record too short", error::InputPastEnd, FileKind::Robot, 5,
       "the file ends after 5 values of 149; the editor stops with error 62"},
      {"a bare program too short", error::InputPastEnd, FileKind::BareProgram, 0,
       "the file ends after 0 values of 144; the editor stops with error 62"},
      {"an empty max file", error::InputPastEnd, FileKind::MaxFile, 0,
       "the file holds no robot count; the editor stops with error 62"},
      {"an item too long", error::LineBufferOverflow, FileKind::Robot, 0,
       "value 1 is longer than 4096 bytes; the editor stops with error 23"},
      {"a file that is not there", error::FileNotFound, FileKind::Robot, 0, ""},
  };
  for (const Case& c : cases) {
    std::vector<Finding> findings;
    const bool told = addStopFinding(ErrorCode(c.code, "R.ZRV"), c.kind, c.itemsRead, findings);
    EXPECT_EQ(told, !c.expected.empty()) << c.what;
    if (c.expected.empty()) {
      EXPECT_TRUE(findings.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(findings.size(), 1u) << c.what;
    EXPECT_EQ(findings[0].item, c.itemsRead + 1) << c.what;
    EXPECT_EQ(findings[0].text, c.expected) << c.what;
  }
}

TEST(RobotFindings, TheReportKeepsTheOrderOfTheFile) {
  std::vector<Finding> findings = {{9, "c"}, {2, "a"}, {9, "d"}, {2, "b"}, {1, "first"}};
  sortInFileOrder(findings);
  EXPECT_EQ(texts(findings), (std::vector<std::string>{"first", "a", "b", "c", "d"}));
}

}  // namespace
