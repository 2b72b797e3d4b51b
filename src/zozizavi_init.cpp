// Makes a workspace, or adds what an existing one lacks: the max file for six robots, a
// robot file with the default program and the standard hardware for each robot the max
// file counts, and MOX.TXT, the code reference. It makes only missing files and never
// replaces one, so running it on a workspace in use is safe.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "console/command_line.h"
#include "console/error_code.h"
#include "console/new_files.h"
#include "console/number_files.h"
#include "console/rewrite_journal.h"
#include "console/working_folder.h"
#include "editor/instruction_codes.h"
#include "workspace/robot_records.h"

namespace {

constexpr const char* Usage = "usage: zozizavi-init [DIR] | --help | --version";
constexpr const char* CodeReferenceName = "MOX.TXT";

void printHelp() {
  std::cout
      << "usage: zozizavi-init [DIR]\n"
         "       zozizavi-init --help | --version\n"
         "\n"
         "Makes a workspace for the robot editor zozizavi, or adds the files that an\n"
         "existing one lacks. It makes only files that are missing and never replaces\n"
         "one; names count in any letter case (zarvdat1.dat is ZARVDAT1.DAT).\n"
         "\n"
         "  DIR  the folder to work in; the current folder when omitted. It must exist.\n"
         "\n"
         "Files:\n"
         "  ZRVMAX.DAT    the number of robots: 6 in a new workspace; one that is there\n"
         "                keeps its number\n"
         "  ZARVDATn.DAT  robot n, for each robot the max file counts: the default\n"
         "                program and the standard hardware\n"
         "  MOX.TXT       the list of instruction codes the grid editor refers to\n"
         "\n"
         "It says which files it made and which it left as they were. Then start the\n"
         "editor with: zozizavi DIR (its keys and screens: zozizavi --help).\n"
         "\n"
         "Exit status: 0 when every file is there; 1 when a file cannot be made or the\n"
         "max file cannot be read; 2 for a bad argument or folder.\n"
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

// A file of numbers written whole under a hidden name, then given its own name. Errors
// name the file the user knows, not the hidden one.
template <typename Write>
bool makeNumberFile(const std::string& name, Write write) {
  const std::string hidden = hiddenNameFor(name);
  try {
    NumberFileWriter writer = NumberFileWriter::open(hidden);
    write(writer);
    writer.close();
  } catch (const ErrorCode& failure) {
    std::error_code ignored;
    std::filesystem::remove(hidden, ignored);
    throw ErrorCode(failure.code(), name);
  }
  return placeNewFile(hidden, name);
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
  const float value = readRobotCountValue();
  const int count = robotCountFromValue(value);
  if (count == 0) {
    std::cerr << "zozizavi-init: " << resolveFileName(MaxFileName)
              << " does not hold a robot count from 1 to " << RobotCapacity
              << "; correct it or remove it. Nothing was made\n";
  }
  return count;
}

void makeWorkspace(Report& report, int& robotCount) {
  robotCount = 0;
  removeEmptyLeftover(MaxFileName);
  if (!findEntryIgnoringCase(MaxFileName)) {
    const bool made = makeNumberFile(MaxFileName, [](NumberFileWriter& writer) {
      writer.writeLine({static_cast<std::int16_t>(RobotCapacity)});
    });
    note(report, made, MaxFileName);
    if (made) robotCount = RobotCapacity;
  } else {
    note(report, false, MaxFileName);
  }
  // Another run may have made the max file meanwhile: its count is the one that holds.
  if (robotCount == 0) robotCount = existingRobotCount();
  if (robotCount == 0) return;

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
  const CommandLine line = parseCommandLine(argc, argv);
  const std::optional<int> answered =
      answerStandardRequest(line, "zozizavi-init " ZOZIZAVI_VERSION, Usage, printHelp);
  if (answered) return *answered;
  if (line.operand) {
    if (const std::string refusal = enterFolder(*line.operand); !refusal.empty()) {
      std::cerr << "zozizavi-init: " << refusal << "\n";
      return 2;
    }
  }

  Report report;
  int robotCount = 0;
  int status = 0;
  // A save of the editor's that was cut short is completed first, as the editor would.
  for (const RecoveredRewrite& recovered : recoverInterruptedRewrites(allWorkspaceFileNames())) {
    (recovered.errorCode == 0 ? std::cout : std::cerr)
        << "zozizavi-init: " << recoveryLine(recovered) << "\n";
  }
  try {
    makeWorkspace(report, robotCount);
    if (robotCount == 0) status = 1;
  } catch (const ErrorCode& failure) {
    // The files made so far are whole and stay: a second run adds the rest. Where the
    // folder itself refuses new files, the folder is what the user must change.
    if (::access(".", W_OK) != 0) {
      const int why = errno;
      std::cerr << "zozizavi-init: cannot write in the folder " << currentFolderAbsolute() << ": "
                << std::strerror(why) << "\n";
    } else {
      std::cerr << "zozizavi-init: " << failure.what() << "\n";
    }
    status = 1;
  }
  std::ostream& out = status == 0 ? std::cout : std::cerr;
  if (status == 0) {
    out << "zozizavi-init: workspace of " << robotCount << " robots in " << currentFolderAbsolute()
        << "\n";
  }
  if (!report.made.empty()) out << "zozizavi-init: made " << joined(report.made) << "\n";
  if (status == 0 && !report.left.empty()) {
    out << "zozizavi-init: left as they were: " << joined(report.left) << "\n";
  }
  return status;
}
