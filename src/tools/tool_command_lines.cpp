// The command lines of the tools that read more than the shared command line does.
#include "tools/tool_command_lines.h"

#include <string_view>
#include <vector>

#include "workspace/bare_programs.h"
#include "workspace/robot_count.h"

namespace {

template <typename Request>
Request refused(std::string refusal, bool withUsage = true) {
  Request request;
  static_cast<StandardRequest&>(request) = refusedCommandLine(std::move(refusal));
  request.withUsage = withUsage;
  return request;
}

// Whether the option stands before "--".
bool asksFor(const std::vector<CommandWord>& words, std::string_view option) {
  for (const CommandWord& word : words) {
    if (!word.afterDashes && word.text == option) return true;
  }
  return false;
}

// --textconv FILE: any other argument, or none, is refused with the one reason git's
// configuration can have got wrong.
PrintRequest textconvRequest(const std::vector<CommandWord>& words) {
  std::vector<CommandWord> given;
  for (const CommandWord& word : words) {
    if (word.afterDashes || word.text != "--textconv") given.push_back(word);
  }
  if (given.empty() || given[0].text.empty() || operandRefusal(given, Operands::AtMostOne)) {
    return refused<PrintRequest>("--textconv takes one file");
  }
  PrintRequest request;
  request.mode = PrintRequest::Mode::Textconv;
  request.file = std::string(given[0].text);
  return request;
}

// --diff [--mox] OLD NEW, the two options before or after the operands until "--"; "-" as
// one operand is standard input.
PrintRequest diffRequest(const std::vector<CommandWord>& words) {
  bool diff = false;
  bool bareProgram = false;
  std::vector<std::string_view> operands;
  for (const CommandWord& word : words) {
    if (!word.afterDashes && (word.text == "--diff" || word.text == "--mox")) {
      bool& flag = word.text == "--diff" ? diff : bareProgram;
      if (flag) return refused<PrintRequest>(std::string(word.text) + " given twice");
      flag = true;
    } else if (!word.afterDashes && word.text != "-" && word.text.starts_with('-')) {
      return refused<PrintRequest>("unknown option " + std::string(word.text));
    } else {
      operands.push_back(word.text);
    }
  }
  if (operands.size() != 2) return refused<PrintRequest>("--diff takes two files, OLD and NEW");
  if (operands[0] == "-" && operands[1] == "-") {
    return refused<PrintRequest>("standard input can be only one of the two files");
  }
  PrintRequest request;
  request.mode = PrintRequest::Mode::Diff;
  DiffSide* sides[] = {&request.earlier, &request.current};
  for (int i = 0; i < 2; ++i) {
    const std::string_view operand = operands[static_cast<std::size_t>(i)];
    if (operand.empty()) return refused<PrintRequest>("the file name is empty ('')");
    const bool standardInput = operand == "-";
    sides[i]->path = standardInput ? "" : std::string(operand);
    sides[i]->bareProgram = bareProgram || (!standardInput && isBareProgramFileName(operand));
  }
  return request;
}

// FILE, or [--mox] -: "--mox" and "-" count once each before "--"; a second one is an
// operand like any other argument, and refused as one.
PrintRequest listingRequest(const std::vector<CommandWord>& words) {
  PrintRequest request;
  std::vector<CommandWord> given;
  for (const CommandWord& word : words) {
    bool& flag = word.text == "--mox" ? request.bareProgram : request.standardInput;
    if (!word.afterDashes && (word.text == "--mox" || word.text == "-") && !flag) {
      flag = true;
    } else {
      given.push_back(word);
    }
  }
  if (std::optional<std::string> refusal = operandRefusal(given, Operands::AtMostOne)) {
    return refused<PrintRequest>(std::move(*refusal));
  }
  // One source: a file, or standard input; the usage line says which.
  if (given.empty() != request.standardInput) return refused<PrintRequest>("");
  request.file = request.standardInput ? "-" : std::string(given[0].text);
  return request;
}

// "--robots N" or "--robots=N", the first one before "--"; a value is taken whatever it is.
// A value refused is said without the usage line: where it stands is right.
std::optional<InitRequest> takeRobots(const std::vector<std::string_view>& words, std::size_t& at,
                                      InitRequest& request) {
  constexpr std::string_view Option = "--robots";
  const std::string_view word = words[at];
  std::string value;
  if (word == Option) {
    if (at + 1 >= words.size()) {
      return refused<InitRequest>(
          "--robots needs a number from 1 to " + std::to_string(RobotCapacity), false);
    }
    value = std::string(words[++at]);
  } else {
    value = std::string(word.substr(Option.size() + 1));
  }
  if (value.size() != 1 || !isRobotCount(value[0] - '0')) {
    return refused<InitRequest>("--robots takes a number from 1 to " +
                                    std::to_string(RobotCapacity) + ", not \"" + value + "\"",
                                false);
  }
  request.robots = value[0] - '0';
  return std::nullopt;
}

// A version number: 1 to 99999, digits only.
std::optional<int> versionNumber(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  int number = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  if (number < 1) return std::nullopt;
  return number;
}

// The versions are those of the folder's own files: a name with a folder in it would print
// or restore another folder's, holding this folder's lock. Empty for a plain name.
std::string plainNameRefusal(std::string_view option, const std::string& name) {
  if (name.find('/') == std::string::npos && name != "." && name != "..") return {};
  return std::string(option) + " takes the name of a file of the workspace, without a folder: " +
         name;
}

}  // namespace

PrintRequest parsePrintArguments(int argc, char** argv) {
  PrintRequest request;
  request.request = standardRequestOf(argc, argv);
  if (request.request != StandardRequest::Request::Run) return request;
  const std::vector<CommandWord> words = commandWords(argc, argv);
  if (asksFor(words, "--textconv")) return textconvRequest(words);
  if (asksFor(words, "--diff")) return diffRequest(words);
  return listingRequest(words);
}

InitRequest parseInitArguments(int argc, char** argv) {
  InitRequest request;
  request.request = standardRequestOf(argc, argv);
  if (request.request != StandardRequest::Request::Run) return request;
  // Not commandWords: the count's value is the next argument even where it is "--".
  const std::vector<std::string_view> words(argv + 1, argv + argc);
  bool dashes = false;
  bool robotsTaken = false;
  std::vector<CommandWord> given;
  for (std::size_t at = 0; at < words.size(); ++at) {
    const std::string_view word = words[at];
    if (!dashes && word == "--") {
      dashes = true;
    } else if (!dashes && !robotsTaken &&
               (word == "--robots" || word.starts_with("--robots="))) {
      robotsTaken = true;
      if (std::optional<InitRequest> refusal = takeRobots(words, at, request)) return *refusal;
    } else {
      given.push_back({word, dashes});
    }
  }
  if (std::optional<std::string> refusal = operandRefusal(given, Operands::AtMostOne)) {
    return refused<InitRequest>(std::move(*refusal));
  }
  if (!given.empty()) request.folder = std::string(given[0].text);
  return request;
}

// [DIR | -- DIR] [--print NAME [N] | --diff NAME [N] | --restore NAME [N]]: "--" only
// first, before a folder that starts with "-"; a NAME is taken whatever it starts with.
HistoryRequest parseHistoryArguments(int argc, char** argv) {
  HistoryRequest request;
  request.request = standardRequestOf(argc, argv);
  if (request.request != StandardRequest::Request::Run) return request;
  const std::vector<std::string_view> words(argv + 1, argv + argc);
  std::size_t at = 0;
  if (at < words.size() && words[at] == "--") {
    if (at + 1 >= words.size()) return refused<HistoryRequest>("-- takes a folder");
    request.folder = std::string(words[at + 1]);
    at += 2;
  } else if (at < words.size() && !words[at].starts_with('-')) {
    request.folder = std::string(words[at++]);
  }
  if (at == words.size()) return request;
  using Action = HistoryRequest::Action;
  if (words[at] == "--print") {
    request.action = Action::Print;
  } else if (words[at] == "--diff") {
    request.action = Action::Diff;
  } else if (words[at] == "--restore") {
    request.action = Action::Restore;
  } else {
    return refused<HistoryRequest>(
        (words[at].starts_with('-') ? "unknown option " : "extra operand ") +
        std::string(words[at]));
  }
  const std::string_view option = words[at];
  if (++at == words.size() || words[at].empty()) {
    return refused<HistoryRequest>(std::string(option) + " takes a file name");
  }
  request.name = std::string(words[at++]);
  if (std::string notPlain = plainNameRefusal(option, request.name); !notPlain.empty()) {
    return refused<HistoryRequest>(std::move(notPlain));
  }
  if (at < words.size()) {
    const std::optional<int> number = versionNumber(words[at]);
    if (!number) return refused<HistoryRequest>("no version number: " + std::string(words[at]));
    request.number = *number;
    ++at;
  }
  if (at != words.size()) {
    return refused<HistoryRequest>("extra operand " + std::string(words[at]));
  }
  return request;
}
