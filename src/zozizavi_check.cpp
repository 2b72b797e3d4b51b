// Checks robot files and workspaces before a battle: reads each file as the editor reads it
// and says, one line per finding, what the editor would never have made: a cell code that
// names no instruction, a hardware value outside the hardware screen's limits, an item the
// lenient reader turned into something else, a robot count outside 1 to 6.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/files/file_name_lookup.h"
#include "console/files/file_system_calls.h"
#include "console/files/journal_lookout.h"
#include "console/files/number_file_reader.h"
#include "console/files/rewrite_journal.h"
#include "console/files/working_folder.h"
#include "console/text/command_line.h"
#include "console/text/error_code.h"
#include "console/text/escaped_text.h"
#include "console/text/number_text.h"
#include "console/text/standard_streams.h"
#include "editor/instruction_codes.h"
#include "tools/quoted_item.h"
#include "workspace/bare_programs.h"
#include "workspace/file_names.h"
#include "workspace/hardware_limits.h"
#include "workspace/robot_count.h"
#include "workspace/robot_records.h"

namespace {

constexpr const char* Usage =
    "usage: zozizavi-check [FILE|FOLDER|-]... [--mox] | --help | --version";

void printHelp() {
  std::cout
      << "usage: zozizavi-check [FILE|FOLDER|-]... [--mox]\n"
         "       zozizavi-check --help | --version\n"
         "\n"
         "Checks robots of the robot editor zozizavi before a battle. Each file is read\n"
         "as the editor reads it, and each finding is one line on standard output,\n"
         "NAME: WHERE: WHAT, in the order of the file:\n"
         "  - a cell whose code names no instruction: (9, 4): unknown code 41\n"
         "  - a hardware value the hardware screen would not allow:\n"
         "    chassis type 0 is outside 1 to 5\n"
         "  - an item the editor reads as something else: not a number (read as 0), not\n"
         "    a whole number, beyond the 16-bit range, values after the record that are\n"
         "    never read; each kind once per file, at its first item\n"
         "  - a file that ends too early, and a robot count outside 1 to 6\n"
         "\n"
         "  FILE    a name that ends in .MOX (in any letter case) is read as a bare\n"
         "          program, any other as a robot record (NAME.ZRV, ZARVDATn.DAT)\n"
         "  FOLDER  its workspace: ZRVMAX.DAT and the files of robots 1 to its count\n"
         "  -       a robot record read from standard input, a bare program with\n"
         "          --mox: cat BOT.ZRV | zozizavi-check -\n"
         "  With no argument the workspace of the current folder is checked.\n"
         "\n"
         "Exit status: 0 when nothing was found; 1 when something was; 2 when a file\n"
         "could not be read at all (its error on standard error; the other arguments\n"
         "are still checked) or for a bad argument.\n"
         "In a script: zozizavi-check ~/robots && start the battle\n"
         "\n"
         "More in the manual page: man zozizavi-check\n";
}

enum Status { Clean = 0, Found = 1, Unreadable = 2 };

// One line of the report; item orders the lines as the file holds them.
struct Finding {
  int item;
  std::string text;
};

// What kind of file a name stands for, and so how it is read.
enum class FileKind { Robot, BareProgram, MaxFile };

std::string valueText(double value) {
  if (value == std::floor(value) && std::fabs(value) < 1e9) {
    return std::to_string(static_cast<long long>(value));
  }
  std::string shown = numberText(static_cast<float>(value));
  if (!shown.empty() && shown.front() == ' ') shown.erase(0, 1);
  if (!shown.empty() && shown.back() == ' ') shown.pop_back();
  return shown;
}

std::string leniencyText(const LenientItem& item, FileKind kind) {
  const std::string head = "value " + std::to_string(item.item) + " " + quotedItem(item);
  switch (item.kind) {
    case Leniency::NotANumber:
      return head + " is not a number; read as " + valueText(item.value);
    case Leniency::NotWhole:
      return head + " is not a whole number; read as " + valueText(item.value);
    case Leniency::BeyondRange:
      return head + (kind == FileKind::MaxFile ? " is too large" : " is beyond the 16-bit range") +
             "; the editor stops at it with error 6";
    case Leniency::MisusedType:
      return head + " has a misused type character; the editor stops at it with error 13";
    case Leniency::ValuesAfterEnd:
      return head + " and what follows the " +
             (kind == FileKind::MaxFile       ? "robot count"
              : kind == FileKind::BareProgram ? "program"
                                              : "record") +
             " are never read";
  }
  return head;
}

// Each kind of leniency once, at its first item.
void addLeniencyFindings(const std::vector<LenientItem>& report, FileKind kind,
                         std::vector<Finding>& findings) {
  for (std::size_t i = 0; i < report.size(); ++i) {
    const auto sameKind = [&](const LenientItem& other) { return other.kind == report[i].kind; };
    if (std::any_of(report.begin(), report.begin() + static_cast<long>(i), sameKind)) continue;
    findings.push_back({report[i].item, leniencyText(report[i], kind)});
  }
}

// An item the editor stops at has no value of its own to judge.
bool stoppedAt(const std::vector<LenientItem>& report, int item) {
  return std::any_of(report.begin(), report.end(), [&](const LenientItem& entry) {
    return entry.item == item &&
           (entry.kind == Leniency::BeyondRange || entry.kind == Leniency::MisusedType);
  });
}

void addCodeFindings(const RobotProgram& program, FileKind kind, int itemsRead,
                     const std::vector<LenientItem>& report, std::vector<Finding>& findings) {
  for (int x = 1; x <= ProgramColumns; ++x) {
    for (int y = 1; y <= ProgramRows; ++y) {
      const int item =
          kind == FileKind::BareProgram ? bareProgramItemOfCell(x, y) : recordItemOfCell(x, y);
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
    const int item = RecordCells + static_cast<int>(i) + 1;
    if (item > itemsRead || stoppedAt(report, item)) continue;
    const auto field = RecordHardwareOrder[i];
    const HardwareLimit& limit =
        *std::find_if(HardwareLimits.begin(), HardwareLimits.end(),
                      [&](const HardwareLimit& entry) { return entry.field == field; });
    const int value = hardware.*field;
    if (withinLimit(limit, value)) continue;
    std::string text = std::string(limit.name) + " " + std::to_string(value);
    const std::string range =
        std::to_string(limit.lowerLimit) + " to " + std::to_string(limit.upperLimit);
    if (limit.step == 1) {
      text += " is outside " + range;
    } else {
      text += " is not " + range + " in steps of " + std::to_string(limit.step);
    }
    findings.push_back({item, text});
  }
}

Status reportUnreadable(const std::string& shown, const ErrorCode& failure) {
  std::cerr << "zozizavi-check: "
            << ErrorCode(failure.code(), escapeControls(shown), failure.meaning()).what()
            << "\n";
  return Unreadable;
}

// The name the reader found for the file (prefix + its name on disk), or the name asked for.
std::string shownName(const std::string& prefix, const std::string& name,
                      const ErrorCode& failure) {
  return prefix + (failure.file().empty() ? name : failure.file());
}

// What a read that stopped before the end of the record says, or nothing when the file
// cannot be read at all.
bool addStopFinding(const ErrorCode& failure, FileKind kind, int itemsRead,
                    std::vector<Finding>& findings) {
  const int next = itemsRead + 1;
  const std::string stops = "the editor stops with error " + std::to_string(failure.code());
  if (failure.code() == error::InputPastEnd) {
    if (kind == FileKind::MaxFile) {
      findings.push_back({next, "the file holds no robot count; " + stops});
    } else {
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
  return false;
}

Status printFindings(const std::string& shown, std::vector<Finding>& findings) {
  std::stable_sort(findings.begin(), findings.end(),
                   [](const Finding& a, const Finding& b) { return a.item < b.item; });
  const std::string name = escapeControls(shown);
  for (const Finding& finding : findings) std::cout << name << ": " << finding.text << "\n";
  return findings.empty() ? Clean : Found;
}

Status checkFolder(const std::string& folder);

// A name on the command line may stand for a folder, and so for its workspace; a name of a
// workspace's files never does.
enum class Named { ByTheUser, InTheWorkspace };

// Reads a robot record or a bare program from the file of that name in the current folder,
// in any letter case, and reports on it under prefix and the name found.
// The name "-" with Named::ByTheUser is standard input.
Status checkProgramFile(const std::string& prefix, const std::string& name, FileKind kind,
                        Named named = Named::InTheWorkspace) {
  std::vector<LenientItem> report;
  std::vector<Finding> findings;
  Robot robot;
  int itemsRead = 0;
  const bool standardInput = named == Named::ByTheUser && name == "-";
  std::string shown = prefix + (standardInput ? "standard input" : name);
  try {
    NumberFileReader reader =
        standardInput ? NumberFileReader::openStandardInput() : NumberFileReader::open(name);
    shown = prefix + reader.fileName();
    reader.reportLeniency(report);
    try {
      if (kind == FileKind::BareProgram) {
        readBareProgram(reader, robot.program);
      } else {
        readRobotRecord(reader, robot);
      }
      reader.reportValuesAfterEnd();
      itemsRead = reader.itemsRead();
    } catch (const ErrorCode& failure) {
      itemsRead = reader.itemsRead();
      if (!addStopFinding(failure, kind, itemsRead, findings)) throw;
    }
    reader.close();
  } catch (const ErrorCode& failure) {
    if (named == Named::ByTheUser && failure.code() == error::PathFileAccessError &&
        failure.meaning() == FolderMeaning) {
      return checkFolder(name);
    }
    return reportUnreadable(standardInput ? shown : shownName(prefix, name, failure), failure);
  }
  addLeniencyFindings(report, kind, findings);
  addCodeFindings(robot.program, kind, itemsRead, report, findings);
  if (kind == FileKind::Robot) addHardwareFindings(robot.hardware, itemsRead, report, findings);
  return printFindings(shown, findings);
}

// The robot count of the current folder's max file, or 0 (with the findings or the error
// said) when the editor would not start on it.
int checkMaxFile(const std::string& prefix, Status& status) {
  std::string shown = prefix + MaxFileName;
  std::vector<LenientItem> report;
  std::vector<Finding> findings;
  bool read = false;
  RobotCount count;
  try {
    NumberFileReader reader = NumberFileReader::open(MaxFileName);
    shown = prefix + reader.fileName();
    reader.reportLeniency(report);
    try {
      count = readRobotCount(reader);
      read = true;
      reader.reportValuesAfterEnd();
    } catch (const ErrorCode& failure) {
      if (!addStopFinding(failure, FileKind::MaxFile, reader.itemsRead(), findings)) throw;
    }
    reader.close();
  } catch (const ErrorCode& failure) {
    status = std::max(status, reportUnreadable(shownName(prefix, MaxFileName, failure), failure));
    return 0;
  }
  addLeniencyFindings(report, FileKind::MaxFile, findings);
  if (read && count.count == 0) {
    findings.push_back({1, "robot count " + valueText(count.value) + " is outside 1 to " +
                               std::to_string(RobotCapacity)});
  }
  status = std::max(status, printFindings(shown, findings));
  return count.count;
}

// The workspace of the current folder; prefix is how the names are shown ("robots/").
// A save that an editor killed in the middle of a rewrite left half done is completed first,
// as the editor does at its start, so that the files are checked as the editor would read them.
Status checkWorkspace(const std::string& prefix) {
  for (RecoveredRewrite& recovered : recoverInterruptedRewrites(allWorkspaceFileNames())) {
    recovered.file = prefix + recovered.file;
    std::cerr << "zozizavi-check: " << escapeControls(recoveryLine(recovered)) << "\n";
  }
  Status status = Clean;
  const int count = checkMaxFile(prefix, status);
  for (int n = 1; n <= count; ++n) {
    status = std::max(status, checkProgramFile(prefix, workspaceFileName(n), FileKind::Robot));
  }
  return status;
}

Status checkFolder(const std::string& folder) {
  const FileSystemCalls& calls = fileSystemCalls();
  const int home = openRetrying(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (const std::string refusal = enterFolder(folder); !refusal.empty()) {
    if (home >= 0) calls.close(home);
    std::cerr << "zozizavi-check: " << escapeControls(refusal) << "\n";
    return Unreadable;
  }
  std::string prefix = folder;
  while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
  if (prefix.back() != '/') prefix += '/';
  const Status status = checkWorkspace(prefix);
  // The next argument is named from where the program started.
  if (home < 0 || ::fchdir(home) != 0) {
    std::cerr << "zozizavi-check: cannot go back to the starting folder\n";
    std::exit(Unreadable);
  }
  calls.close(home);
  return status;
}

// A file is opened as it is named, and only a folder met there is checked as a workspace;
// "-" is standard input, a bare program with --mox.
Status checkArgument(const std::string& argument, bool bareInput) {
  if (argument.empty()) {
    std::cerr << "zozizavi-check: the file name is empty ('')\n";
    return Unreadable;
  }
  if (argument == "-") {
    return checkProgramFile("", argument, bareInput ? FileKind::BareProgram : FileKind::Robot,
                            Named::ByTheUser);
  }
  // Read as the editor would read it, after the save that was cut short is completed. Only
  // a file that may have one is looked at for it: most folders hold no journal at all, and
  // then a file costs one open and one fstat.
  if (mayHaveInterruptedRewrite(argument)) {
    for (const RecoveredRewrite& recovered : recoverInterruptedRewritesOf({argument})) {
      std::cerr << "zozizavi-check: " << recoveryLine(recovered) << "\n";
    }
  }
  const FileKind kind = isBareProgramFileName(argument) ? FileKind::BareProgram : FileKind::Robot;
  return checkProgramFile("", argument, kind, Named::ByTheUser);
}

}  // namespace

int main(int argc, char** argv) {
  // A report that could not be written is trouble, as a file that could not be read: 1
  // would tell a script that something was found.
  checkOutputsAtExit("zozizavi-check", Unreadable);
  const CommandLine line = parseCommandLine(argc, argv, {"--mox"}, Operands::AnyOrStandardInput);
  if (line.request != CommandLine::Request::Run) {
    return *answerStandardRequest(line, "zozizavi-check " ZOZIZAVI_VERSION, Usage, printHelp);
  }
  const std::vector<std::string>& arguments = line.operands;
  const auto inputs = std::count(arguments.begin(), arguments.end(), "-");
  if (inputs > 1 || (line.has("--mox") && inputs == 0)) {
    std::cerr << "zozizavi-check: "
              << (inputs > 1 ? "standard input can be read only once" : "--mox is for -, standard input")
              << "\nzozizavi-check: " << Usage << "\n";
    return Unreadable;
  }

  Status status = Clean;
  if (arguments.empty()) status = checkWorkspace("");
  for (const std::string& argument : arguments) {
    status = std::max(status, checkArgument(argument, line.has("--mox")));
  }
  return status;
}
