// The command line of the three programs and the shell form of the commands they suggest.
#include "console/text/command_line.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "console/text/escaped_text.h"
#include "console/text/standard_streams.h"

StandardRequest::Request standardRequestOf(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--") break;
    if (argument == "--help" || argument == "-h") return CommandLine::Request::Help;
    if (argument == "--version") return CommandLine::Request::Version;
  }
  return CommandLine::Request::Run;
}

StandardRequest refusedCommandLine(std::string refusal) {
  StandardRequest refused;
  refused.request = StandardRequest::Request::Refused;
  refused.refusal = std::move(refusal);
  return refused;
}

std::vector<CommandWord> commandWords(int argc, char** argv) {
  std::vector<CommandWord> words;
  bool dashes = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (!dashes && argument == "--") {
      dashes = true;
    } else {
      words.push_back({argument, dashes});
    }
  }
  return words;
}

std::optional<std::string> operandRefusal(const std::vector<CommandWord>& given,
                                          Operands operands) {
  if (operands == Operands::AtMostOne && given.size() > 1) {
    return "extra operand " + std::string(given[1].text);
  }
  for (const CommandWord& operand : given) {
    const bool standardInput = operands == Operands::AnyOrStandardInput && operand.text == "-";
    if (!operand.afterDashes && !standardInput && operand.text.starts_with('-')) {
      return "unknown option " + std::string(operand.text);
    }
  }
  return std::nullopt;
}

CommandLine parseCommandLine(int argc, char** argv, const std::vector<std::string_view>& options,
                             Operands operands) {
  CommandLine line;
  line.request = standardRequestOf(argc, argv);
  if (line.request != CommandLine::Request::Run) return line;
  // The program's own options may stand before or after the operands, until "--".
  std::vector<CommandWord> given;
  for (const CommandWord& word : commandWords(argc, argv)) {
    const bool option = std::find(options.begin(), options.end(), word.text) != options.end();
    if (!word.afterDashes && option) {
      if (!line.has(word.text)) line.options.emplace_back(word.text);
    } else {
      given.push_back(word);
    }
  }
  if (std::optional<std::string> refusal = operandRefusal(given, operands)) {
    CommandLine refused;
    static_cast<StandardRequest&>(refused) = refusedCommandLine(std::move(*refusal));
    return refused;
  }
  for (const CommandWord& operand : given) {
    // A file named "-" after "--" is named by a path, so that it stays a file.
    const bool fileNamedDash = operands == Operands::AnyOrStandardInput && operand.text == "-";
    line.operands.emplace_back(fileNamedDash && operand.afterDashes ? "./-" : operand.text);
  }
  if (operands == Operands::AtMostOne && !given.empty()) line.operand = line.operands.front();
  return line;
}

namespace {

// The program's name: the version line's first word.
std::string_view programName(std::string_view versionLine) {
  // Without a blank, find gives npos and substr keeps the whole line.
  return versionLine.substr(0, versionLine.find(' '));
}

// Standard output flushed; on a failure (a full disk, a closed pipe) the reason on
// standard error and status 1.
int finishOutput(std::string_view name) { return standardOutputFailed(name) ? 1 : 0; }

}  // namespace

bool CommandLine::has(std::string_view option) const {
  return std::find(options.begin(), options.end(), option) != options.end();
}

std::optional<int> answerStandardRequest(const StandardRequest& line, const char* versionLine,
                                         const char* usage, void (*printHelp)()) {
  const std::string_view name = programName(versionLine);
  switch (line.request) {
    case StandardRequest::Request::Help:
      errno = 0;
      printHelp();
      return finishOutput(name);
    case StandardRequest::Request::Version:
      errno = 0;
      std::printf("%s\n", versionLine);
      return finishOutput(name);
    case StandardRequest::Request::Refused:
      if (!line.refusal.empty()) {
        // The refusal quotes an argument, which may hold anything.
        std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(name.size()), name.data(),
                     escapeControls(line.refusal).c_str());
      }
      if (line.withUsage) {
        std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(name.size()), name.data(), usage);
      }
      return 2;
    case StandardRequest::Request::Run:
      break;
  }
  return std::nullopt;
}

std::string shellQuoted(const std::string& text) {
  constexpr std::string_view Plain =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-+=./:,@%";
  // Empty text must be quoted, or the shell would see no word at all.
  if (!text.empty() && text.find_first_not_of(Plain) == std::string::npos) return text;
  std::string quoted = "'";
  for (const char c : text) {
    // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one added
    // and a new one opened: it's becomes 'it'\''s'.
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::string neighbourCommand(const char* argv0, const std::string& name) {
  // A null argv0 becomes empty text, which has no slash and so yields the bare name.
  const std::string_view self = argv0 == nullptr ? "" : argv0;
  const std::size_t slash = self.rfind('/');
  if (slash == std::string_view::npos) return name;
  const std::string neighbour = std::string(self.substr(0, slash + 1)) + name;
  if (::access(neighbour.c_str(), X_OK) == 0) return shellQuoted(neighbour);
  // Started through a link in another folder (~/bin/zozizavi, say): the neighbour lies
  // beside the file the link leads to.
  char* real = ::realpath(std::string(self).c_str(), nullptr);
  if (real == nullptr) return name;
  // realpath allocated the buffer, so the path is copied before it is freed.
  std::string resolved = real;
  ::free(real);
  resolved = resolved.substr(0, resolved.rfind('/') + 1) + name;
  if (::access(resolved.c_str(), X_OK) != 0) return name;
  return shellQuoted(resolved);
}
