// What zozizavi-check finds in a robot file, as data (robot_findings.h).
#include "tools/robot_findings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "codes/instruction_codes.h"
#include "console/text/escaped_text.h"
#include "console/text/number_text.h"
#include "workspace/bare_programs.h"
#include "workspace/hardware_limits.h"
#include "workspace/robot_records.h"

namespace {

// Whole values below a thousand million in size print as plain integers, so 7.0 becomes "7"; the
// rest take the text form of a single.
std::string valueText(double value) {
  // The bound also keeps the cast below within range, and an infinity or a NaN fails the test.
  if (value == std::floor(value) && std::fabs(value) < 1e9) {
    return std::to_string(static_cast<long long>(value));
  }
  std::string shown = numberText(static_cast<float>(value));
  // At most one blank is taken off each end, so that the number fits into a sentence.
  if (!shown.empty() && shown.front() == ' ') shown.erase(0, 1);
  if (!shown.empty() && shown.back() == ' ') shown.pop_back();
  return shown;
}

// Adds to the bare statement what the editor does about the item: it reads on with another value,
// stops with an error, or never gets that far.
std::string leniencyText(const LenientItem& item, FileKind kind) {
  switch (item.kind) {
    case Leniency::NotANumber:
    case Leniency::NotWhole:
      return leniencyStatement(item, "") + "; read as " + valueText(item.value);
    case Leniency::BeyondRange:
      return (kind == FileKind::MaxFile ? leniencyItem(item) + " is too large"
                                        : leniencyStatement(item, "")) +
             "; the editor stops at it with error 6";
    case Leniency::MisusedType:
      return leniencyStatement(item, "") + "; the editor stops at it with error 13";
    // This kind is worded here and not by leniencyStatement, because the finding speaks of
    // everything from this item on.
    case Leniency::ValuesAfterEnd:
      return leniencyItem(item) + " and what follows the " +
             (kind == FileKind::MaxFile       ? "robot count"
              : kind == FileKind::BareProgram ? "program"
                                              : "record") +
             " are never read";
  }
  return leniencyItem(item);
}

// Each kind of leniency once, at its first item.
void addLeniencyFindings(const std::vector<LenientItem>& report, FileKind kind,
                         std::vector<Finding>& findings) {
  for (std::size_t i = 0; i < report.size(); ++i) {
    const auto sameKind = [&](const LenientItem& other) { return other.kind == report[i].kind; };
    // The search covers only the entries before this one, so the first entry is always reported.
    // Kinds A, B, A give two findings, for the first A and for B.
    if (std::any_of(report.begin(), report.begin() + static_cast<long>(i), sameKind)) continue;
    findings.push_back({report[i].item, leniencyText(report[i], kind)});
  }
}

// An item the editor stops at has no value of its own to judge.
bool stoppedAt(const std::vector<LenientItem>& report, int item) {
  // An item that is not a number or not whole does not count here: reading went on with a
  // replacement value, and that value is still judged.
  return std::any_of(report.begin(), report.end(), [&](const LenientItem& entry) {
    return entry.item == item &&
           (entry.kind == Leniency::BeyondRange || entry.kind == Leniency::MisusedType);
  });
}

// Looks up each cell's code and reports those without a description, at the item the cell was read
// from. Cells are visited column by column, so the findings need sortInFileOrder to follow the
// file.
void addCodeFindings(const RobotProgram& program, FileKind kind, int itemsRead,
                     const std::vector<LenientItem>& report, std::vector<Finding>& findings) {
  for (int x = 1; x <= ProgramColumns; ++x) {
    for (int y = 1; y <= ProgramRows; ++y) {
      // The same cell may lie at a different item in a bare program than in a robot record, so the
      // file kind picks the numbering.
      const int item =
          kind == FileKind::BareProgram ? bareProgramItemOfCell(x, y) : recordItemOfCell(x, y);
      // Cells past itemsRead got nothing from the file. If the read ended after 10 items, a cell
      // at item 11 is passed over.
      if (item > itemsRead || stoppedAt(report, item)) continue;
      const InstructionCode code = program.at(x, y);
      if (describeInstruction(code).kind != DescriptionKind::Unknown) continue;
      char text[48];
      std::snprintf(text, sizeof text, "(%d, %d): unknown code %d", x, y, code);
      findings.push_back({item, text});
    }
  }
}

void addHardwareFindings(const HardwareSettings& hardware, int itemsRead,
                         const std::vector<LenientItem>& report, std::vector<Finding>& findings) {
  for (std::size_t i = 0; i < RecordHardwareOrder.size(); ++i) {
    // The hardware values follow the cells in the record, so index 0 is item RecordCells + 1.
    const int item = RecordCells + static_cast<int>(i) + 1;
    if (item > itemsRead || stoppedAt(report, item)) continue;
    const auto field = RecordHardwareOrder[i];
    // The result is used without a check for the end, so every field in RecordHardwareOrder must
    // have its entry in HardwareLimits.
    const HardwareLimit& limit =
        *std::find_if(HardwareLimits.begin(), HardwareLimits.end(),
                      [&](const HardwareLimit& entry) { return entry.field == field; });
    const int value = hardware.*field;
    if (withinLimit(limit, value)) continue;
    std::string text = std::string(limit.name) + " " + std::to_string(value);
    const std::string range =
        std::to_string(limit.lowerLimit) + " to " + std::to_string(limit.upperLimit);
    // With a step of 1 only the range can be broken. With a larger step a value may lie inside the
    // range but between two steps, so the message names both: 55 "is not 0 to 100 in steps of 10".
    if (limit.step == 1) {
      text += " is outside " + range;
    } else {
      text += " is not " + range + " in steps of " + std::to_string(limit.step);
    }
    findings.push_back({item, text});
  }
}

}  // namespace

std::string quotedItem(const LenientItem& item) {
  std::string quoted;
  for (const char c : item.text) {
    // The backslashes go in before escapeControls runs, so whatever that call adds is not escaped
    // a second time. The text a"b comes out as "a\"b".
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  std::string text(1, '"');
  text += escapeControls(quoted);
  // length counts the whole item while text holds the part that was kept, so a difference means
  // the end was cut off.
  if (item.length > item.text.size()) text += "...";
  text += '"';
  return text;
}

std::string leniencyItem(const LenientItem& item) {
  return "value " + std::to_string(item.item) + " " + quotedItem(item);
}

// endOf is used only for values after the end; for the other kinds a caller may pass an empty
// string.
std::string leniencyStatement(const LenientItem& item, const std::string& endOf) {
  const std::string head = leniencyItem(item);
  switch (item.kind) {
    case Leniency::NotANumber:
      return head + " is not a number";
    case Leniency::NotWhole:
      return head + " is not a whole number";
    case Leniency::BeyondRange:
      return head + " is beyond the 16-bit range";
    case Leniency::MisusedType:
      return head + " has a misused type character";
    case Leniency::ValuesAfterEnd:
      return head + " follows the " + endOf;
  }
  return head;
}

std::vector<Finding> programFindings(const Robot& robot, FileKind kind, int itemsRead,
                                     const std::vector<LenientItem>& report) {
  std::vector<Finding> findings;
  addLeniencyFindings(report, kind, findings);
  addCodeFindings(robot.program, kind, itemsRead, report, findings);
  // A bare program has no hardware values in its file, so only a full robot record is checked for
  // them.
  if (kind == FileKind::Robot) addHardwareFindings(robot.hardware, itemsRead, report, findings);
  return findings;
}

std::vector<Finding> maxFileFindings(bool countRead, int count, double value,
                                     const std::vector<LenientItem>& report) {
  std::vector<Finding> findings;
  addLeniencyFindings(report, FileKind::MaxFile, findings);
  // A count of 0 stands for a number that was read but refused, so the message shows value
  // instead. Without countRead there is no number to judge.
  if (countRead && count == 0) {
    findings.push_back({1, "robot count " + valueText(value) + " is outside 1 to " +
                               std::to_string(RobotCapacity)});
  }
  return findings;
}

bool addStopFinding(const ErrorCode& failure, FileKind kind, int itemsRead,
                    std::vector<Finding>& findings) {
  // The read stopped at the item after the last complete one: after 10 items the finding belongs
  // to item 11.
  const int next = itemsRead + 1;
  const std::string stops = "the editor stops with error " + std::to_string(failure.code());
  if (failure.code() == error::InputPastEnd) {
    if (kind == FileKind::MaxFile) {
      findings.push_back({next, "the file holds no robot count; " + stops});
    } else {
      // A bare program is complete once its cells are read, a robot record only with the hardware
      // values as well.
      const int needed = kind == FileKind::BareProgram ? RecordCells : RecordItems;
      findings.push_back({next, "the file ends after " + std::to_string(itemsRead) +
                                    " values of " + std::to_string(needed) + "; " + stops});
    }
    return true;
  }
  if (failure.code() == error::LineBufferOverflow) {
    findings.push_back({next, "value " + std::to_string(next) + " is longer than " +
                                  std::to_string(ItemByteLimit) + " bytes; " + stops});
    return true;
  }
  // Any other error leaves the findings as they were, and the caller has to report it.
  return false;
}

void sortInFileOrder(std::vector<Finding>& findings) {
  // The sort must be stable, because findings at the same item keep the order in which they were
  // added.
  std::stable_sort(findings.begin(), findings.end(),
                   [](const Finding& a, const Finding& b) { return a.item < b.item; });
}
