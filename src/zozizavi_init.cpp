// Makes a workspace, or adds what an existing one lacks: the max file for six robots, a
// robot file with the default program and the standard hardware for each robot the max
// file counts, and MOX.TXT, the code reference. It makes only missing files and never
// replaces one, so running it on a workspace in use is safe.
#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codes/instruction_codes.h"
#include "console/files/file_name_lookup.h"
#include "console/files/file_system_calls.h"
#include "console/files/new_files.h"
#include "console/files/own_files.h"
#include "console/files/temporary_files.h"
#include "console/files/working_folder.h"
#include "console/journal/rewrite_journal.h"
#include "console/saving/number_file_writer.h"
#include "console/text/command_line.h"
#include "console/text/error_code.h"
#include "console/text/escaped_text.h"
#include "console/text/standard_streams.h"
#include "tools/tool_command_lines.h"
#include "workspace/file_names.h"
#include "workspace/robot_count.h"
#include "workspace/robot_records.h"

namespace {

constexpr const char* Usage =
    "usage: zozizavi-init [--robots N] [DIR] | --help | --version";

void printHelp() {
  std::cout
      << "usage: zozizavi-init [--robots N] [DIR]\n"
         "       zozizavi-init --help | --version\n"
         "\n"
         "Makes a workspace for the robot editor zozizavi, or adds the files that an\n"
         "existing one lacks. It makes only files that are missing and never replaces\n"
         "one; names count in any letter case (zarvdat1.dat is ZARVDAT1.DAT).\n"
         "\n"
         "  DIR          the folder to work in; the current folder when omitted. It\n"
         "               must exist.\n"
         "  --robots N   a workspace of N robots, 1 to 6 (6 when omitted). Beside a max\n"
         "               file of another count nothing is made.\n"
         "\n"
         "Files:\n"
         "  ZRVMAX.DAT    the number of robots: 6, or N, in a new workspace; one that is\n"
         "                there keeps its number\n"
         "  ZARVDATn.DAT  robot n, for each robot the max file counts: the default\n"
         "                program and the standard hardware\n"
         "  MOX.TXT       the list of instruction codes the grid editor refers to\n"
         "\n"
         "It says which files it made and which it left as they were. Then start the\n"
         "editor with: zozizavi DIR (its keys and screens: zozizavi --help).\n"
         "\n"
         "Exit status: 0 when every file is there; 1 when a file cannot be made, the\n"
         "max file cannot be read or holds another count than N; 2 for a bad argument\n"
         "or folder.\n"
         "\n"
         "More in the manual page: man zozizavi-init\n";
}

struct Report {
  std::vector<std::string> made;
  std::vector<std::string> left;
};

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// A file of numbers made new: written whole under one hidden name, then given its own
// name unless a file of that name is there; false when one is.
template <typename Write>
bool makeNumberFile(const std::string& name, Write write) {
  NumberFileWriter writer = NumberFileWriter::openNew(name);
  write(writer);
  return writer.close();
}

void note(Report& report, bool made, const std::string& name) {
  if (made) {
    report.made.push_back(name);
  } else {
    report.left.push_back(findEntryIgnoringCase(name).value_or(name));
  }
}

// The robot count of the max file that is there; 0 (with a message) for one the editor
// would refuse too.
int existingRobotCount() {
  const int count = readRobotCount().count;
  if (count == 0) {
    std::cerr << "zozizavi-init: " << resolveFileName(MaxFileName)
              << " does not hold a robot count from 1 to " << RobotCapacity
              << "; correct it or remove it. Nothing was made\n";
  }
  return count;
}

// wanted is the count asked for with --robots, or 0 for any count a max file holds (6 in a
// new one).
void makeWorkspace(Report& report, int& robotCount, int wanted) {
  robotCount = 0;
  removeEmptyLeftover(MaxFileName);
  if (!findEntryIgnoringCase(MaxFileName)) {
    const int count = wanted == 0 ? RobotCapacity : wanted;
    const bool made = makeNumberFile(MaxFileName, [&](NumberFileWriter& writer) {
      writeRobotCount(writer, count);
    });
    note(report, made, MaxFileName);
    if (made) robotCount = count;
  } else {
    note(report, false, MaxFileName);
  }
  // Another run may have made the max file meanwhile: its count is the one that holds.
  if (robotCount == 0) robotCount = existingRobotCount();
  if (robotCount == 0) return;
  if (wanted != 0 && robotCount != wanted) {
    std::cerr << "zozizavi-init: " << resolveFileName(MaxFileName) << " holds " << robotCount
              << " robots, not " << wanted << "; it is left as it is. Nothing was made\n";
    robotCount = 0;
    return;
  }

  const Robot robot{DefaultProgram, StandardHardware};
  for (int n = 1; n <= robotCount; ++n) {
    const std::string name = workspaceFileName(n);
    removeEmptyLeftover(name);
    const bool made = !findEntryIgnoringCase(name) &&
                      makeNumberFile(name, [&](NumberFileWriter& writer) {
                        writeRobotRecord(writer, robot);
                      });
    note(report, made, name);
  }
  removeEmptyLeftover(CodeReferenceName);
  note(report, createNewFile(CodeReferenceName, codeReferenceText()), CodeReferenceName);
}

}  // namespace

int main(int argc, char** argv) {
  checkOutputsAtExit("zozizavi-init");
  const InitRequest request = parseInitArguments(argc, argv);
  if (request.request != StandardRequest::Request::Run) {
    return *answerStandardRequest(request, "zozizavi-init " ZOZIZAVI_VERSION, Usage, printHelp);
  }
  const int wanted = request.robots;
  if (const std::optional<std::string>& folder = request.folder) {
    // A folder that is not there yet is made, as the editor's hint for it promises; only
    // the last one of the path, as mkdir does.
    if (fileSystemCalls().mkdir(folder->c_str(), 0777) == 0) {
      std::cout << "zozizavi-init: made the folder " << escapeControls(*folder) << "\n";
    }
    if (const std::string refusal = enterFolder(*folder); !refusal.empty()) {
      std::cerr << "zozizavi-init: " << escapeControls(refusal) << "\n";
      return 2;
    }
  }

  Report report;
  int robotCount = 0;
  int status = 0;
  // A save of the editor's that was cut short is completed first, as the editor would.
  std::vector<std::string> notCompleted;
  for (const RecoveredRewrite& recovered : recoverInterruptedRewrites(allWorkspaceFileNames())) {
    const std::string said = escapeControls(recoveryLine(recovered));
    if (recovered.errorCode == 0 && recovered.leftAlone.empty() && recovered.halfSavedBy < 0) {
      std::cout << "zozizavi-init: " << said << "\n";
    } else {
      notCompleted.push_back(said);
    }
  }
  for (const std::string& said : linesToTell(notCompleted)) {
    std::cerr << "zozizavi-init: " << said << "\n";
  }
  try {
    // What a run killed while it wrote left half made, as at the editor's start.
    std::vector<std::string> leftAlone;
    removeStaleTemporaries(WrittenFiles, leftAlone);
    for (const std::string& ignored : linesToTell(leftAlone)) {
      std::cerr << "zozizavi-init: " << ignored << "\n";
    }
    makeWorkspace(report, robotCount, wanted);
    if (robotCount == 0) status = 1;
  } catch (const ErrorCode& failure) {
    // The files made so far are whole and stay: a second run adds the rest. Where the
    // folder itself refuses new files, the folder is what the user must change.
    if (fileSystemCalls().mayWrite(".") != 0) {
      const int why = errno;
      std::cerr << "zozizavi-init: cannot write in the folder "
                << escapeControls(currentFolderAbsolute()) << ": "
                << std::strerror(why) << "\n";
    } else {
      std::cerr << "zozizavi-init: " << escapeControls(failure.what()) << "\n";
    }
    status = 1;
  }
  std::ostream& out = status == 0 ? std::cout : std::cerr;
  if (status == 0) {
    out << "zozizavi-init: workspace of " << robotCount << " robots in "
        << escapeControls(currentFolderAbsolute()) << "\n";
  }
  if (!report.made.empty()) out << "zozizavi-init: made " << joined(report.made) << "\n";
  if (status == 0 && !report.left.empty()) {
    out << "zozizavi-init: left as they were: " << joined(report.left) << "\n";
  }
  return status;
}
