// The three-way merge of robots and bare programs, value by value.
#include "tools/robot_merge.h"

#include <cstdio>
#include <utility>

#include "console/text/error_code.h"
#include "tools/robot_findings.h"
#include "tools/robot_listing.h"
#include "workspace/bare_programs.h"
#include "workspace/robot_records.h"

namespace {

// Pass itemsRead as the number of values that came in before the failure. It appears in the text
// only for an input past the end: a bare program that stops after 100 codes gives "it ends after
// 100 values of 144, error ...".
std::string failureReason(const ErrorCode& failure, int itemsRead, bool bareProgram) {
  std::string reason = "error " + std::to_string(failure.code()) + " (" +
                       std::string(failure.meaning()) + ")";
  if (failure.code() == error::InputPastEnd) {
    reason = "it ends after " + std::to_string(itemsRead) + " values of " +
             std::to_string(bareProgram ? RecordCells : RecordItems) + ", " + reason;
  }
  return reason;
}

// The merged value of one place, and whether both sides changed it differently.
int mergedValue(int base, int ours, int theirs, bool& conflict) {
  // Cleared on every call, so a caller can use one flag for place after place without a conflict
  // carrying over.
  conflict = false;
  // With base 100, ours 110 and theirs 100 the result is 110; with ours 100 and theirs 120 the
  // next test gives 120. Ours 110 against theirs 120 passes both tests, so it is a conflict and
  // returns 110.
  if (ours == theirs || theirs == base) return ours;
  if (ours == base) return theirs;
  conflict = true;
  return ours;
}

// "3 ATTACK (D)"
std::string codeText(int code) {
  return std::to_string(code) + " " + cellDescription(static_cast<InstructionCode>(code));
}

}  // namespace

MergeSide readMergeSide(NumberFileReader reader, bool bareProgram) {
  // Declared outside the try, since both the handler and the check after it look at what was
  // reported before a failure.
  std::vector<LenientItem> report;
  reader.reportLeniency(report);
  Robot robot;
  try {
    if (bareProgram) {
      readBareProgram(reader, robot.program);
    } else {
      readRobotRecord(reader, robot);
    }
    reader.reportValuesAfterEnd();
    reader.close();
  } catch (const ErrorCode& failure) {
    // An item met before the failure says more of what the file is (a conflict's marker).
    if (report.empty()) {
      return {std::nullopt, failureReason(failure, reader.itemsRead(), bareProgram)};
    }
  }
  // A failure with a report already begun falls through to here, so the last return is reached
  // only when reading succeeded and nothing was reported. A half-read robot therefore never leaves
  // this function.
  if (!report.empty()) {
    return {std::nullopt, leniencyStatement(report.front(), bareProgram ? "program" : "record")};
  }
  return {robot, {}};
}

MergeSide readMergeSide(const std::string& path, bool bareProgram) {
  try {
    // The handler here is for errors of open: those met while reading are turned into a reason
    // inside the other overload. Hence the count of 0 items.
    return readMergeSide(NumberFileReader::open(path), bareProgram);
  } catch (const ErrorCode& failure) {
    return {std::nullopt, failureReason(failure, 0, bareProgram)};
  }
}

RobotMerge mergeRobots(const Robot& base, const Robot& ours, const Robot& theirs,
                       bool programsOnly) {
  RobotMerge merge;
  bool conflict = false;
  for (int y = 1; y <= ProgramRows; ++y) {
    for (int x = 1; x <= ProgramColumns; ++x) {
      const int then = base.program.at(x, y);
      const int mine = ours.program.at(x, y);
      const int other = theirs.program.at(x, y);
      merge.merged.program.at(x, y) =
          static_cast<InstructionCode>(mergedValue(then, mine, other, conflict));
      if (conflict) merge.conflicts.push_back({x, y, nullptr, then, mine, other});
    }
  }
  // The merged hardware keeps its default values here, which suits a bare program, whose text
  // holds the codes alone.
  if (programsOnly) return merge;
  // Iterate by reference: a conflict stores the address of this element, which stays valid after
  // the return because HardwareLimits has static storage. A copy would leave the pointer dangling.
  for (const HardwareLimit& value : HardwareLimits) {
    const int then = base.hardware.*value.field;
    const int mine = ours.hardware.*value.field;
    const int other = theirs.hardware.*value.field;
    merge.merged.hardware.*value.field =
        static_cast<std::int16_t>(mergedValue(then, mine, other, conflict));
    if (conflict) merge.conflicts.push_back({0, 0, &value, then, mine, other});
  }
  return merge;
}

std::string conflictLine(const MergeConflict& conflict) {
  if (conflict.hardware != nullptr) {
    return std::string(conflict.hardware->name) + ": ours " + std::to_string(conflict.ours) +
           ", theirs " + std::to_string(conflict.theirs) + ", base " +
           std::to_string(conflict.base);
  }
  // Two 32-bit numbers of 11 characters, the 6 fixed characters and the end mark need 29 bytes at
  // most.
  char place[32];
  std::snprintf(place, sizeof place, "(%d, %d): ", conflict.x, conflict.y);
  return place + ("ours " + codeText(conflict.ours)) + ", theirs " + codeText(conflict.theirs) +
         ", base " + codeText(conflict.base);
}

FileMerge mergeSides(const MergeSide& base, const MergeSide& ours, const MergeSide& theirs,
                     bool bareProgram) {
  FileMerge result;
  const std::pair<const char*, const MergeSide*> sides[] = {
      {"base", &base}, {"ours", &ours}, {"theirs", &theirs}};
  // Looks at all three sides before giving up, so two unreadable files are both named in one run.
  for (const auto& [name, side] : sides) {
    if (!side->robot) result.lines.push_back(std::string(name) + " is no robot: " + side->whyNot);
  }
  // Only refusals can be in lines at this point, so an empty list proves that all three optionals
  // hold a robot before they are dereferenced below.
  if (!result.lines.empty()) {
    result.conflicted = true;
    result.lines.push_back("nothing merged; ours is left as it was");
    return result;
  }
  const RobotMerge merge = mergeRobots(*base.robot, *ours.robot, *theirs.robot, bareProgram);
  // Set for a conflicted merge too: the bytes are a complete robot with ours in the disputed
  // places, and only the flag and the lines tell of the conflict.
  result.bytes =
      bareProgram ? bareProgramText(merge.merged.program) : robotRecordText(merge.merged);
  for (const MergeConflict& conflict : merge.conflicts) {
    result.lines.push_back(conflictLine(conflict));
  }
  if (!merge.conflicts.empty()) {
    result.conflicted = true;
    const std::size_t count = merge.conflicts.size();
    result.lines.push_back(std::to_string(count) + (count == 1 ? " conflict" : " conflicts") +
                           ", ours kept in " + (count == 1 ? "it" : "each") +
                           ": decide in the editor, then git add the file");
  }
  return result;
}
