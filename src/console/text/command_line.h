// The command line the programs share: one optional operand (a folder or a file), or any
// number of them for a program that takes several; --help or -h, --version, the options of
// one program before or after the operands, and "--" before an operand that starts with "-".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a command line asks before the program's own work, which every program answers the
// same way (answerStandardRequest): to run, the help, the version line, or a refusal. Each
// program's parser gives it with what it read for its own work.
struct StandardRequest {
  enum class Request { Run, Help, Version, Refused };
  Request request = Request::Run;
  // For a refused command line: what was wrong ("unknown option -V"); empty where the
  // usage line alone says it.
  std::string refusal;
  // Whether the usage line follows the refusal: not for a value refused for what it is
  // ("--robots takes a number from 1 to 6, not ...").
  bool withUsage = true;
};

// A refused command line: what was wrong, then the usage line.
StandardRequest refusedCommandLine(std::string refusal);

struct CommandLine : StandardRequest {
  std::optional<std::string> operand;
  // Every operand, in order, for a program that takes several.
  std::vector<std::string> operands;
  // The options of the program's own that were given, each once.
  std::vector<std::string> options;

  bool has(std::string_view option) const;
};

// AnyOrStandardInput: any number, among them "-" for standard input, as a program that
// reads files names it (a file named "-" after "--" comes as "./-"); elsewhere "-" is
// refused as an unknown option.
enum class Operands { AtMostOne, Any, AnyOrStandardInput };

// Help or Version when the first of --help, -h and --version before "--" asks for it,
// wherever it stands among the other arguments, as GNU tools answer it; Run otherwise.
// A program with a grammar of its own starts its parser with it, so that --help wins over
// its options too.
StandardRequest::Request standardRequestOf(int argc, char** argv);

// An argument, and whether it stands after the first "--" (which is no argument itself).
struct CommandWord {
  std::string_view text;
  bool afterDashes = false;
};
std::vector<CommandWord> commandWords(int argc, char** argv);

// What is wrong with the operands left once a program took its own options out: a second
// one where it takes at most one ("extra operand B"), or one that starts with "-" before
// "--" ("unknown option -x"); nothing when they are fine.
std::optional<std::string> operandRefusal(const std::vector<CommandWord>& given,
                                          Operands operands);

// --help and --version win over every other argument (standardRequestOf).
// options: the program's own options without a value ("--no-key-panel"); any other
// argument that starts with "-" before "--" is refused, and so is a second operand where
// the program takes at most one.
CommandLine parseCommandLine(int argc, char** argv,
                             const std::vector<std::string_view>& options = {},
                             Operands operands = Operands::AtMostOne);

// What every program does before its own work: prints the help, the version line
// ("NAME VERSION") or, for a refused command line, what was wrong and the usage line on
// standard error, and gives the exit status (2 for a refusal); nothing when the command
// line asks the program to run. Help or version that cannot be written is said on standard
// error and gives status 1, so that a script sees the failure.
std::optional<int> answerStandardRequest(const StandardRequest& line, const char* versionLine,
                                         const char* usage, void (*printHelp)());

// The text as one word for a POSIX shell: as it is when it holds only characters no shell
// treats specially, otherwise in single quotes.
std::string shellQuoted(const std::string& text);

// How the user can run the program name that lies beside the running one: the same path
// as this program was started with when that file is there, else its path beside the file
// a link to this program leads to, otherwise the bare name (the program was found on the
// PATH, and so is its neighbour).
std::string neighbourCommand(const char* argv0, const std::string& name);
