// Checks robot files and workspaces before a battle: reads each file as the editor reads it
// and says, one line per finding, what the editor would never have made: a cell code that
// names no instruction, a hardware value outside the hardware screen's limits, an item the
// lenient reader turned into something else, a robot count outside 1 to 6.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/files/file_name_lookup.h"
#include "console/files/file_system_calls.h"
#include "console/files/open_file.h"
#include "console/files/number_file_reader.h"
#include "console/files/own_files.h"
#include "console/files/working_folder.h"
#include "console/journal/journal_lookout.h"
#include "console/journal/rewrite_journal.h"
#include "console/text/command_line.h"
#include "console/text/error_code.h"
#include "console/text/escaped_text.h"
#include "console/text/standard_streams.h"
#include "tools/robot_findings.h"
#include "workspace/bare_programs.h"
#include "workspace/file_names.h"
#include "workspace/merge_conflicts.h"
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
         "  - a file that holds a merge conflict, as its only finding\n"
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

Status printFindings(const std::string& shown, std::vector<Finding>& findings) {
  sortInFileOrder(findings);
  const std::string name = escapeControls(shown);
  for (const Finding& finding : findings) std::cout << name << ": " << finding.text << "\n";
  return findings.empty() ? Clean : Found;
}

Status checkFolder(const std::string& folder);

// A name on the command line may stand for a folder, and so for its workspace; a name of a
// workspace's files never does.
enum class Named { ByTheUser, InTheWorkspace };

// Reads a robot record or a bare program from the file of that name in the current folder,
// in any letter case, and reports on it under prefix and the name found. The name "-" given
// by the user is standard input.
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
    if (named == Named::ByTheUser && !standardInput &&
        failure.code() == error::PathFileAccessError && failure.meaning() == FolderMeaning) {
      return checkFolder(name);
    }
    return reportUnreadable(standardInput ? shown : shownName(prefix, name, failure), failure);
  }
  for (Finding& finding : programFindings(robot, kind, itemsRead, report)) {
    findings.push_back(std::move(finding));
  }
  // A file with a merge conflict reads as a shifted robot: what the reader made of the marks
  // and of the shifted values would only hide the one thing to do. Its marks are no numbers,
  // so only a file with findings is read again to look for them: a sound file costs one read.
  if (!standardInput && !findings.empty() && fileHoldsMergeConflict(name)) {
    findings = {{0, std::string("the file ") + MergeConflictWords}};
  }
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
  for (Finding& finding : maxFileFindings(read, count.count, count.value, report)) {
    findings.push_back(std::move(finding));
  }
  status = std::max(status, printFindings(shown, findings));
  return count.count;
}

// The workspace of the current folder; prefix is how the names are shown ("robots/").
// A save that an editor killed in the middle of a rewrite left half done is completed first,
// as the editor does at its start, so that the files are checked as the editor would read them.
Status checkWorkspace(const std::string& prefix) {
  std::vector<std::string> lines;
  for (RecoveredRewrite& recovered : recoverInterruptedRewrites(allWorkspaceFileNames())) {
    recovered.file = prefix + recovered.file;
    lines.push_back(escapeControls(recoveryLine(recovered)));
  }
  for (const std::string& line : linesToTell(lines)) std::cerr << "zozizavi-check: " << line << "\n";
  Status status = Clean;
  const int count = checkMaxFile(prefix, status);
  for (int n = 1; n <= count; ++n) {
    status = std::max(status, checkProgramFile(prefix, workspaceFileName(n), FileKind::Robot));
  }
  return status;
}

Status checkFolder(const std::string& folder) {
  const OpenFile home(openRetrying(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (const std::string refusal = enterFolder(folder); !refusal.empty()) {
    std::cerr << "zozizavi-check: " << escapeControls(refusal) << "\n";
    return Unreadable;
  }
  std::string prefix = folder;
  while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
  if (prefix.back() != '/') prefix += '/';
  const Status status = checkWorkspace(prefix);
  // The next argument is named from where the program started.
  if (home.get() < 0 || ::fchdir(home.get()) != 0) {
    std::cerr << "zozizavi-check: cannot go back to the starting folder\n";
    std::exit(Unreadable);
  }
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
    std::vector<std::string> lines;
    for (const RecoveredRewrite& recovered : recoverInterruptedRewritesOf({argument})) {
      lines.push_back(recoveryLine(recovered));
    }
    for (const std::string& line : linesToTell(lines)) {
      std::cerr << "zozizavi-check: " << line << "\n";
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
    const StandardRequest refused = refusedCommandLine(
        inputs > 1 ? "standard input can be read only once" : "--mox is for -, standard input");
    return *answerStandardRequest(refused, "zozizavi-check " ZOZIZAVI_VERSION, Usage, printHelp);
  }

  Status status = Clean;
  if (arguments.empty()) status = checkWorkspace("");
  for (const std::string& argument : arguments) {
    status = std::max(status, checkArgument(argument, line.has("--mox")));
  }
  return status;
}
