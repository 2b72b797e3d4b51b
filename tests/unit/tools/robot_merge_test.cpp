// The three-way merge of robots: which side each cell and hardware value takes, what a
// conflict says and keeps, and which files are no robot to merge at all.
#include "tools/robot_merge.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "program_bytes.h"

namespace {

// A bare program whose first row is given; the other rows hold 0.
std::string programWith(const std::string& firstRow, const std::string& lastRow = "") {
  const std::string zeros = "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0";
  std::string text = firstRow + "\r\n";
  // Seven rows of zeros between the first and the last make up the 9 rows of 16, 144 values, that
  // a bare program holds.
  for (int y = 2; y <= 8; ++y) text += zeros + "\r\n";
  return text + (lastRow.empty() ? zeros : lastRow) + "\r\n";
}

// A record counts its cells column by column, 9 to a column, so (2, 4) is item (2 - 1) * 9 + 4 =
// 13.
constexpr int Cell24 = 13;  // item of cell (2, 4)
constexpr int Cell25 = 14;  // item of cell (2, 5)
// The five hardware values follow the 144 cells as items 145 to 149; these are the last two.
constexpr int HeatSinks = 148;
constexpr int Armor = 149;

// Reads each of the three texts as a side straight from memory, then merges the sides. All three
// are read as the same kind, so a record of 149 values given among bare programs is refused at
// value 145.
FileMerge merge(const std::string& base, const std::string& ours, const std::string& theirs,
                bool bareProgram) {
  const auto side = [&](const char* name, const std::string& bytes) {
    return readMergeSide(NumberFileReader::openBytes(name, bytes), bareProgram);
  };
  return mergeSides(side("base", base), side("ours", ours), side("theirs", theirs), bareProgram);
}

// The cases follow one rule for each value: if only one side differs from the base, that side
// wins; if both hold the same new value, it is taken; if they differ from the base and from each
// other, ours stays and a line reports it. With base 0 at (2, 4), ours 3 and theirs 61, the result
// is 3, while theirs' 7 at (2, 5) is still taken because ours left that cell at 0.
TEST(RobotMerge, TakesEachChangedValueFromItsSideAndNamesEveryConflict) {
  const std::string base = robotWith({});
  const std::string summary1 =
      "1 conflict, ours kept in it: decide in the editor, then git add the file";
  const struct {
    const char* name;
    std::string base, ours, theirs;
    bool bareProgram;
    // One side that is no whole robot is enough to give no bytes, even if the other values would
    // merge without conflict. Otherwise the bytes are written anew in the standard layout, so
    // sides with LF line ends do not give LF back.
    std::optional<std::string> merged;  // nothing: ours is left as it was
    // Conflicts come in item order, cells before hardware, with the summary last. A refused merge
    // names each side that is no robot, in the order base, ours, theirs, before its closing line.
    std::vector<std::string> lines;
    // True for a refused merge as well as for a conflict, so false means that no value is left to
    // decide.
    bool conflicted;
  } cases[] = {
      {"nothing changed", base, base, base, false, base, {}, false},
      {"ours alone changed a cell", base, robotWith({{Cell24, 3}}), base, false,
       robotWith({{Cell24, 3}}), {}, false},
      {"theirs alone changed a cell", base, base, robotWith({{Cell24, 3}}), false,
       robotWith({{Cell24, 3}}), {}, false},
      {"neighbouring cells, one on each side", base, robotWith({{Cell24, 3}}),
       robotWith({{Cell25, 61}}), false, robotWith({{Cell24, 3}, {Cell25, 61}}), {}, false},
      {"both changed a cell to the same code", base, robotWith({{Cell24, 3}, {Cell25, 7}}),
       robotWith({{Cell24, 3}}), false, robotWith({{Cell24, 3}, {Cell25, 7}}), {}, false},
      {"both changed a cell differently: ours kept there, theirs elsewhere", base,
       robotWith({{Cell24, 3}}), robotWith({{Cell24, 61}, {Cell25, 7}}), false,
       robotWith({{Cell24, 3}, {Cell25, 7}}),
       {"(2, 4): ours 3 ATTACK (D), theirs 61 IF: OBSTACLE 'F' (Y=D), base 0 BLANK", summary1},
       true},
      {"hardware values, one on each side", base, robotWith({{Armor, 110}}),
       robotWith({{HeatSinks, 4}}), false, robotWith({{Armor, 110}, {HeatSinks, 4}}), {}, false},
      {"a hardware value changed differently", base, robotWith({{Armor, 110}}),
       robotWith({{Armor, 120}}), false, robotWith({{Armor, 110}}),
       {"armor: ours 110, theirs 120, base 100", summary1}, true},
      {"a cell and a hardware value in conflict, cells first", base,
       robotWith({{Armor, 110}, {Cell25, 7}}), robotWith({{Armor, 120}, {Cell25, 1}}), false,
       robotWith({{Armor, 110}, {Cell25, 7}}),
       {"(2, 5): ours 7 MOVE (D), theirs 1 ATTACK (U), base 0 BLANK",
        "armor: ours 110, theirs 120, base 100",
        "2 conflicts, ours kept in each: decide in the editor, then git add the file"},
       true},
      {"LF line ends are merged into the standard layout", robotWith({}, "\n"),
       robotWith({{Cell24, 3}}, "\n"), robotWith({}, "\n"), false, robotWith({{Cell24, 3}}), {},
       false},
      {"bare programs, one row on each side", programWith("61,53,7,0,0,0,0,0,0,0,0,0,0,0,0,0"),
       programWith("61,53,111,0,0,0,0,0,0,0,0,0,0,0,0,0"),
       programWith("61,53,7,0,0,0,0,0,0,0,0,0,0,0,0,0", "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,3"), true,
       programWith("61,53,111,0,0,0,0,0,0,0,0,0,0,0,0,0", "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,3"), {},
       false},
      {"bare programs in conflict", programWith("0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"),
       programWith("0,0,3,0,0,0,0,0,0,0,0,0,0,0,0,0"),
       programWith("0,0,7,0,0,0,0,0,0,0,0,0,0,0,0,0"), true,
       programWith("0,0,3,0,0,0,0,0,0,0,0,0,0,0,0,0"),
       {"(3, 1): ours 3 ATTACK (D), theirs 7 MOVE (D), base 0 BLANK", summary1}, true},
      {"ours holds a merge conflict's markers", base,
       "<<<<<<< HEAD\n" + robotWith({{Cell24, 3}}) + "=======\n", base, false, std::nullopt,
       {"ours is no robot: value 1 \"<<<<<<<\" is not a number",
        "nothing merged; ours is left as it was"},
       true},
      {"a base that ends early, and theirs with notes after the record",
       "61\r\n17\r\n", base, base + "notes\r\n", false, std::nullopt,
       {"base is no robot: it ends after 2 values of 149, error 62 (input past end of file)",
        "theirs is no robot: value 150 \"notes\" follows the record",
        "nothing merged; ours is left as it was"},
       true},
      {"an item that is no whole number, one beyond 16 bits", base,
       robotWith({{Cell24, 3}}).replace(0, 2, "1.5"), robotWith({{Armor, 99999}}), false,
       std::nullopt,
       {"ours is no robot: value 1 \"1.5\" is not a whole number",
        "theirs is no robot: value 149 \"99999\" is beyond the 16-bit range",
        "nothing merged; ours is left as it was"},
       true},
      {"a robot record given as a bare program", programWith("0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"),
       base, programWith("0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"), true, std::nullopt,
       {"ours is no robot: value 145 \"2\" follows the program",
        "nothing merged; ours is left as it was"},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FileMerge result = merge(c.base, c.ours, c.theirs, c.bareProgram);
    // Optionals are compared, so a refused merge must give no bytes at all; an empty text would
    // not match.
    EXPECT_EQ(result.bytes, c.merged);
    EXPECT_EQ(result.lines, c.lines);
    EXPECT_EQ(result.conflicted, c.conflicted);
  }
}

}  // namespace
