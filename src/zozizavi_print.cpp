// Prints a robot file or a bare program as text, for review, printing and version
// control: the grid as the editor's view shows it, each cell that is not 0 with its
// description, and for a robot its hardware with the figures of the hardware screen.
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/files/number_files.h"
#include "console/terminal/console.h"
#include "console/terminal/headless_terminal.h"
#include "console/text/ascii_case.h"
#include "console/text/command_line.h"
#include "console/text/error_code.h"
#include "console/text/number_text.h"
#include "console/text/utf8.h"
#include "editor/instruction_codes.h"
#include "editor/program_view.h"
#include "workspace/bare_programs.h"
#include "workspace/hardware_limits.h"
#include "workspace/robot_records.h"

namespace {

constexpr const char* Usage =
    "usage: zozizavi-print FILE | [--mox] - | --help | --version";

void printHelp() {
  std::cout
      << "usage: zozizavi-print FILE\n"
         "       zozizavi-print [--mox] -\n"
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
         "\n"
         "Exit status: 0 when printed; 1 when the file cannot be read (the editor's\n"
         "error code and its meaning on standard error); 2 for a bad argument.\n"
         "\n"
         "More in the manual page: man zozizavi-print\n";
}

// The file of that name, or standard input.
NumberFileReader openSource(const std::string& name, bool standardInput) {
  return standardInput ? NumberFileReader::openStandardInput() : NumberFileReader::open(name);
}

// "--mox" before "--" (once) is taken out of the arguments; "-" as the only operand, too,
// since the shared command line takes no operand that starts with "-".
struct SourceOptions {
  bool bareProgram = false;
  bool standardInput = false;
};
SourceOptions takeSourceOptions(std::vector<char*>& arguments) {
  SourceOptions options;
  for (std::size_t i = 1; i < arguments.size();) {
    const std::string_view argument = arguments[i];
    if (argument == "--") break;
    bool& flag = argument == "--mox" ? options.bareProgram : options.standardInput;
    if ((argument == "--mox" || argument == "-") && !flag) {
      flag = true;
      arguments.erase(arguments.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  return options;
}

std::string trimmedRow(const TextScreen& screen, int row) {
  std::string text;
  for (int column = 1; column <= TextScreen::Columns; ++column) {
    text += encodeUtf8(screen.cell(row, column).character);
  }
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The grid rows of the view screen, drawn by the view itself: rows 2 to 18, a program row
// on every second one.
void printGrid(const RobotProgram& program) {
  HeadlessTerminal terminal;
  Console console(terminal);
  drawProgramView(console, 1, program);
  for (int row = 2; row <= 2 * ProgramRows; ++row) {
    std::cout << trimmedRow(console.screen(), row) << "\n";
  }
}

void printCells(const RobotProgram& program) {
  std::cout << "\nCELLS THAT ARE NOT 0: (COLUMN, ROW) CODE DESCRIPTION\n";
  for (int y = 1; y <= ProgramRows; ++y) {
    for (int x = 1; x <= ProgramColumns; ++x) {
      const InstructionCode code = program.at(x, y);
      if (code == 0) continue;
      std::string description = describeInstruction(code).text;
      description.erase(description.find_last_not_of(' ') + 1);
      char place[32];
      std::snprintf(place, sizeof place, "(%2d, %d) %6d  ", x, y, code);
      std::cout << place << description << "\n";
    }
  }
}

// The five values in the order of the hardware screen, each named with a capital first:
// "Chassis type".
void printHardware(const HardwareSettings& hardware) {
  std::cout << "\nHARDWARE\n";
  for (const HardwareLimit& limit : HardwareLimits) {
    std::string label(limit.name);
    label.front() = asciiUpper(label.front());
    char line[64];
    std::snprintf(line, sizeof line, "%-14s%7d\n", label.c_str(), hardware.*limit.field);
    std::cout << line;
  }
  // The figures in the hardware screen's words and display forms: weight and heat
  // dissipation as singles, the heat generated as the 16-bit weapon type.
  std::cout << "Weight:" << numberText(static_cast<float>(computeWeight(hardware)))
            << "\n"
            << "Heat dissipation:"
            << numberText(static_cast<float>(computeHeatDissipation(hardware))) << "\n"
            << "heat generated:" << numberText(static_cast<int>(hardware.weaponType))
            << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> arguments(argv, argv + argc);
  const SourceOptions options = takeSourceOptions(arguments);
  const CommandLine line =
      parseCommandLine(static_cast<int>(arguments.size()), arguments.data());
  const bool takenOut = options.bareProgram || options.standardInput;
  if (!takenOut || line.request == CommandLine::Request::Refused) {
    const std::optional<int> answered =
        answerStandardRequest(line, "zozizavi-print " ZOZIZAVI_VERSION, Usage, printHelp);
    if (answered) return *answered;
  }
  // One source: a file, or standard input; the help and the version stand alone.
  if (line.request != CommandLine::Request::Run || line.operand.has_value() == options.standardInput) {
    std::cerr << Usage << "\n";
    return 2;
  }

  const std::string name = options.standardInput ? "-" : *line.operand;
  if (name.empty()) {
    std::cerr << "zozizavi-print: the file name is empty ('')\n";
    return 1;
  }
  try {
    if (options.bareProgram || (!options.standardInput && isBareProgramFileName(name))) {
      const RobotProgram program = readBareProgramFile(openSource(name, options.standardInput));
      std::cout << "PROGRAM FILE " << (options.standardInput ? name : resolveFileName(name))
                << "\n";
      printGrid(program);
      printCells(program);
    } else {
      const Robot robot = readRobotFile(openSource(name, options.standardInput));
      std::cout << "ROBOT FILE " << (options.standardInput ? name : resolveFileName(name))
                << "\n";
      printGrid(robot.program);
      printCells(robot.program);
      printHardware(robot.hardware);
    }
  } catch (const ErrorCode& failure) {
    std::cerr << "zozizavi-print: " << failure.what() << "\n";
    return 1;
  }
  std::cout.flush();
  return std::cout ? 0 : 1;
}
