// Prints a robot file or a bare program as text, for review, printing and version
// control: the grid as the editor's view shows it, each cell that is not 0 with its
// description, and for a robot its hardware with the figures of the hardware screen.
// With --diff, what differs between two of them.
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "console/files/file_name_lookup.h"
#include "console/files/file_paths.h"
#include "console/files/file_start.h"
#include "console/files/number_file_reader.h"
#include "console/terminal/console.h"
#include "console/terminal/headless_terminal.h"
#include "console/text/command_line.h"
#include "console/text/error_code.h"
#include "console/text/escaped_text.h"
#include "console/text/standard_streams.h"
#include "editor/program_view.h"
#include "tools/robot_diff.h"
#include "tools/robot_listing.h"
#include "tools/tool_command_lines.h"
#include "workspace/bare_programs.h"
#include "workspace/hardware_limits.h"
#include "workspace/merge_conflicts.h"
#include "workspace/robot_records.h"

namespace {

constexpr const char* Usage =
    "usage: zozizavi-print FILE | [--mox] - | --diff [--mox] OLD NEW | --textconv FILE"
    " | --help | --version";

void printHelp() {
  std::cout
      << "usage: zozizavi-print FILE\n"
         "       zozizavi-print [--mox] -\n"
         "       zozizavi-print --diff [--mox] OLD NEW\n"
         "       zozizavi-print --textconv FILE\n"
         "       zozizavi-print --help | --version\n"
         "\n"
         "Prints a robot file or a bare program of the robot editor zozizavi as text on\n"
         "standard output, for review, printing and version control:\n"
         "  - the 16 x 9 grid of codes as the editor's view (menu choice 12) shows it,\n"
         "  - each cell that is not 0, as (column, row), with its code and description,\n"
         "  - for a robot file, the five hardware values with the weight, the heat\n"
         "    dissipation and the heat generated, as the hardware screen shows them.\n"
         "\n"
         "  FILE  a name that ends in .MOX (in any letter case) is read as a bare\n"
         "        program: 9 lines of 16 codes. Any other name is read as a robot\n"
         "        record, as in NAME.ZRV or a workspace file ZARVDATn.DAT. A name\n"
         "        without a folder may differ in letter case from the file's.\n"
         "  -     reads a robot record from standard input, a bare program with\n"
         "        --mox: cat BOT.ZRV | zozizavi-print -\n"
         "  --diff  prints what differs from OLD to NEW: each cell that differs as\n"
         "          (column, row), both codes and descriptions, then each hardware\n"
         "          value and figure that differs; nothing for equal robots. A bare\n"
         "          program on either side compares the programs alone; - on one\n"
         "          side is standard input.\n"
         "\n"
         "  --textconv  the listing for git's textconv, so that git diff and git log\n"
         "          -p show robot files as it lists them: a file that cannot be read\n"
         "          shows as one line saying why, then its first bytes escaped, and\n"
         "          the status is 0, so that git goes on. The manual page gives the\n"
         "          lines that set it up.\n"
         "\n"
         "Exit status: 0 when printed; 1 when the file cannot be read (the editor's\n"
         "error code and its meaning on standard error); 2 for a bad argument.\n"
         "With --diff: 0 the same, 1 different, 2 a file that cannot be read or a\n"
         "bad argument. With --textconv: 0 whatever the file holds.\n"
         "\n"
         "More in the manual page: man zozizavi-print\n";
}

// The file of that name, or standard input.
NumberFileReader openSource(const std::string& name, bool standardInput) {
  return standardInput ? NumberFileReader::openStandardInput() : NumberFileReader::open(name);
}

// The grid rows of the view screen, drawn by the view itself: rows 2 to 18, a program row
// on every second one.
void printGrid(const RobotProgram& program) {
  HeadlessTerminal terminal;
  Console console(terminal);
  drawProgramView(console, 1, program);
  for (int row = 2; row <= 2 * ProgramRows; ++row) {
    std::string text = console.screen().rowText(row);
    text.erase(text.find_last_not_of(' ') + 1);
    std::cout << text << "\n";
  }
}

void printCells(const RobotProgram& program) {
  std::cout << "\nCELLS THAT ARE NOT 0: (COLUMN, ROW) CODE DESCRIPTION\n";
  for (int y = 1; y <= ProgramRows; ++y) {
    for (int x = 1; x <= ProgramColumns; ++x) {
      const InstructionCode code = program.at(x, y);
      if (code == 0) continue;
      char place[32];
      std::snprintf(place, sizeof place, "(%2d, %d) %6d  ", x, y, code);
      std::cout << place << cellDescription(code) << "\n";
    }
  }
}

// The five values in the order of the hardware screen, then its figures.
void printHardware(const HardwareSettings& hardware) {
  std::cout << "\nHARDWARE\n";
  for (const HardwareLimit& limit : HardwareLimits) {
    char line[64];
    std::snprintf(line, sizeof line, "%-14s%7d\n", hardwareLabel(limit).c_str(),
                  hardware.*limit.field);
    std::cout << line;
  }
  for (const HardwareFigure& figure : HardwareFigures) {
    std::cout << figure.label << figure.text(hardware) << "\n";
  }
}

// The file as the header names it: its name without the folder, so that a listing of the
// same bytes is the same wherever the file lies (git hands a textconv a copy in a
// temporary folder), and escaped, since a name may hold any byte.
std::string headerName(const std::string& name, bool standardInput) {
  return escapeControls(standardInput ? name : baseNameOf(resolveFileName(name)));
}

// The listing of the file (or standard input): the header, the grid, the cells and for a
// robot its hardware. Raises the reader's error before anything is printed.
void printListing(const std::string& name, bool standardInput, bool bareProgram) {
  if (bareProgram) {
    const RobotProgram program = readBareProgramFile(openSource(name, standardInput));
    std::cout << "PROGRAM FILE " << headerName(name, standardInput) << "\n";
    printGrid(program);
    printCells(program);
  } else {
    const Robot robot = readRobotFile(openSource(name, standardInput));
    std::cout << "ROBOT FILE " << headerName(name, standardInput) << "\n";
    printGrid(robot.program);
    printCells(robot.program);
    printHardware(robot.hardware);
  }
}

// How much of a file that cannot be read the textconv shows: enough to see what went
// wrong, and never the whole of a huge file.
constexpr std::size_t ShownBytesLimit = 4096;

// A file the reader refuses, for git: one line saying why, then its first bytes line by
// line, each escaped (a CR before a line end is the line end of these files), then how
// many bytes were left out.
void printUnreadable(const std::string& name, bool bareProgram, const ErrorCode& failure) {
  std::cout << (bareProgram ? "PROGRAM FILE " : "ROBOT FILE ") << headerName(name, false)
            << " CANNOT BE READ: error " << failure.code() << " (" << failure.meaning() << ")\n";
  const FileStart start = readFileStart(name, ShownBytesLimit);
  std::string_view rest = start.bytes;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    std::cout << escapeControls(line) << "\n";
  }
  const std::int64_t left = start.size - static_cast<std::int64_t>(start.bytes.size());
  if (left > 0) std::cout << "... and " << left << " bytes more\n";
}

// --textconv FILE: the listing as git shows it in a diff, ending with 0 whatever the file
// holds, so that one file no robot tool can read does not stop git's log or diff.
int printForGit(const std::string& name) {
  const bool bareProgram = isBareProgramFileName(name);
  try {
    printListing(name, false, bareProgram);
  } catch (const ErrorCode& failure) {
    printUnreadable(name, bareProgram, failure);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  checkOutputsAtExit("zozizavi-print");
  const PrintRequest request = parsePrintArguments(argc, argv);
  if (request.request != StandardRequest::Request::Run) {
    return *answerStandardRequest(request, "zozizavi-print " ZOZIZAVI_VERSION, Usage, printHelp);
  }
  if (request.mode == PrintRequest::Mode::Textconv) return printForGit(request.file);
  if (request.mode == PrintRequest::Mode::Diff) {
    return printRobotDifference("zozizavi-print", request.earlier, request.current);
  }

  const std::string& name = request.file;
  if (name.empty()) {
    std::cerr << "zozizavi-print: the file name is empty ('')\n";
    return 1;
  }
  // Printed still, as the sides shifted into one robot; git's diff shows it that way too.
  if (!request.standardInput && fileHoldsMergeConflict(name)) {
    std::cerr << "zozizavi-print: " << escapeControls(name) << " " << MergeConflictWords << "\n";
  }
  try {
    printListing(name, request.standardInput,
                 request.bareProgram || (!request.standardInput && isBareProgramFileName(name)));
  } catch (const ErrorCode& failure) {
    std::cerr << "zozizavi-print: " << escapeControls(failure.what()) << "\n";
    return 1;
  }
  return 0;
}
