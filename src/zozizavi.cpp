// The editor's entry: checks the command line, brings the terminal up, runs the editor and
// turns its outcome into the exit status, with the terminal given back first.
#include <cstdio>
#include <exception>
#include <iostream>
#include <string_view>

#include "console/console.h"
#include "console/curses_terminal.h"
#include "menu/main_menu.h"

namespace {

constexpr const char* Usage = "usage: zozizavi [--help | --version]";

void printHelp() {
  std::cout << Usage << "\n\n"
            << "Robot program editor. Run it in a folder of robot files: it reads ZRVMAX.DAT\n"
               "(the number of robots, 1 to 6) and ZARVDAT1.DAT, ZARVDAT2.DAT, ... at start,\n"
               "and writes the robot files back when you choose 13 at the menu.\n"
               "zozizavi-init makes a new folder of six robots to start from.\n";
}

// Exit status after Ctrl+C, as a shell reports a program stopped by an interrupt.
constexpr int BreakStatus = 130;

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    const std::string_view argument = argv[1];
    if (argc == 2 && argument == "--help") {
      printHelp();
      return 0;
    }
    if (argc == 2 && argument == "--version") {
      std::cout << "zozizavi " << ZOZIZAVI_VERSION << "\n";
      return 0;
    }
    std::cerr << Usage << "\n";
    return 2;
  }

  try {
    CursesTerminal terminal;
    Console console(terminal);
    RunOutcome outcome;
    try {
      outcome = startUp(console);
    } catch (const ProgramBreak&) {
      terminal.restore();
      return BreakStatus;
    }
    terminal.restore();
    if (!outcome.message.empty()) std::cerr << "zozizavi: " << outcome.message << "\n";
    return outcome.exitStatus;
  } catch (const std::exception& failure) {
    // The terminal's destructor has run by now, so the message lands on a sane screen.
    std::cerr << "zozizavi: " << failure.what() << "\n";
    return 1;
  }
}
