// The command line of the three programs and the shell form of the commands they suggest.
#include "console/command_line.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

// Options come first, then at most one operand. Whatever breaks that order comes back as Refused
// with no options or operand, so callers never see a half-read line.
CommandLine parseCommandLine(int argc, char** argv, const std::vector<std::string_view>& options) {
  CommandLine line;
  // Help and version count only as the sole argument; next to another one they are parsed like any
  // other word.
  if (argc == 2) {
    const std::string_view argument = argv[1];
    if (argument == "--help" || argument == "-h") return {CommandLine::Request::Help, {}, {}};
    if (argument == "--version") return {CommandLine::Request::Version, {}, {}};
  }
  int first = 1;
  for (; first < argc; ++first) {
    const std::string_view argument = argv[first];
    if (std::find(options.begin(), options.end(), argument) == options.end()) break;
    // A repeated option is stored once.
    if (!line.has(argument)) line.options.emplace_back(argument);
  }
  // "--" ends the options, so "-- -x" yields the operand "-x", while a bare "-x" or "-" not among
  // the options is refused.
  const bool dashes = first < argc && std::string_view(argv[first]) == "--";
  if (dashes) ++first;
  if (argc - first > 1) return {CommandLine::Request::Refused, {}, {}};
  if (argc - first == 1) {
    const std::string_view operand = argv[first];
    if (!dashes && operand.starts_with('-')) return {CommandLine::Request::Refused, {}, {}};
    line.operand = std::string(operand);
  }
  return line;
}

bool CommandLine::has(std::string_view option) const {
  return std::find(options.begin(), options.end(), option) != options.end();
}

// Returns the exit status once the request is answered, or nullopt when the program should go on
// and run.
std::optional<int> answerStandardRequest(const CommandLine& line, const char* versionLine,
                                         const char* usage, void (*printHelp)()) {
  switch (line.request) {
    case CommandLine::Request::Help:
      printHelp();
      return 0;
    case CommandLine::Request::Version:
      std::printf("%s\n", versionLine);
      return 0;
    case CommandLine::Request::Refused:
      std::fprintf(stderr, "%s\n", usage);
      return 2;
    case CommandLine::Request::Run:
      break;
  }
  return std::nullopt;
}

// Empty text must become '' or the shell would drop the argument.
std::string shellQuoted(const std::string& text) {
  constexpr std::string_view Plain =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-+=./:,@%";
  if (!text.empty() && text.find_first_not_of(Plain) == std::string::npos) return text;
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      // No escape works inside single quotes, so the quote closes, an escaped one follows and it
      // reopens: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::string neighbourCommand(const char* argv0, const std::string& name) {
  const std::string_view self = argv0 == nullptr ? "" : argv0;
  const std::size_t slash = self.rfind('/');
  // Without a slash there is no folder to search, so the bare name is left to the shell's PATH.
  if (slash == std::string_view::npos) return name;
  // Keeping the slash turns "./a" into "./" plus the name, which the shell runs without a PATH
  // search.
  const std::string neighbour = std::string(self.substr(0, slash + 1)) + name;
  if (::access(neighbour.c_str(), X_OK) == 0) return shellQuoted(neighbour);
  // Started through a link in another folder (~/bin/zozizavi, say): the neighbour lies
  // beside the file the link leads to.
  char* real = ::realpath(std::string(self).c_str(), nullptr);
  if (real == nullptr) return name;
  std::string resolved = real;
  ::free(real);
  // realpath gives an absolute path, so a slash is always found here.
  resolved = resolved.substr(0, resolved.rfind('/') + 1) + name;
  if (::access(resolved.c_str(), X_OK) != 0) return name;
  return shellQuoted(resolved);
}
