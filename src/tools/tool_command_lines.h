// The command lines of zozizavi-print, zozizavi-init and zozizavi-history, each read in one
// place into what the program is asked to do, or a refusal that says what was wrong. Help
// and version win over every other argument before "--", as for every program
// (standardRequestOf); the program answers them with answerStandardRequest.
#pragma once

#include <optional>
#include <string>

#include "console/text/command_line.h"
#include "tools/robot_diff.h"

// zozizavi-print FILE | [--mox] - | --diff [--mox] OLD NEW | --textconv FILE
struct PrintRequest : StandardRequest {
  enum class Mode { Listing, Diff, Textconv };
  Mode mode = Mode::Listing;
  // The listing's and the textconv's file ("-" for standard input), as given.
  std::string file;
  bool standardInput = false;
  // The listing's --mox; a diff's sides and a textconv's file know their kind themselves.
  bool bareProgram = false;
  DiffSide earlier;
  DiffSide current;
};
PrintRequest parsePrintArguments(int argc, char** argv);

// zozizavi-init [--robots N] [DIR]
struct InitRequest : StandardRequest {
  // The count of --robots N or --robots=N; 0 when not given.
  int robots = 0;
  std::optional<std::string> folder;
};
InitRequest parseInitArguments(int argc, char** argv);

// zozizavi-history [DIR | -- DIR] [--print | --diff | --restore NAME [N]]
struct HistoryRequest : StandardRequest {
  enum class Action { List, Print, Diff, Restore };
  std::optional<std::string> folder;
  Action action = Action::List;
  std::string name;
  int number = 1;
};
HistoryRequest parseHistoryArguments(int argc, char** argv);
