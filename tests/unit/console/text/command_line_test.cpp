// The command line of the programs and the quoting of the commands they suggest.
#include "console/text/command_line.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

CommandLine parse(std::vector<std::string> args, const std::vector<std::string_view>& options = {},
                  Operands operands = Operands::AtMostOne) {
  args.insert(args.begin(), "zozizavi");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return parseCommandLine(static_cast<int>(args.size()), argv.data(), options, operands);
}

TEST(CommandLine, AnswersHelpVersionAndOneOperand) {
  using Request = CommandLine::Request;
  const struct {
    std::vector<std::string> args;
    Request request;
    const char* operand;  // nullptr for none; for a refused line, what is wrong
  } cases[] = {
      {{}, Request::Run, nullptr},
      {{"robots"}, Request::Run, "robots"},
      {{"my robots"}, Request::Run, "my robots"},
      {{"--", "-x"}, Request::Run, "-x"},
      {{"--", "--help"}, Request::Run, "--help"},
      {{"--"}, Request::Run, nullptr},
      {{"--help"}, Request::Help, nullptr},
      {{"-h"}, Request::Help, nullptr},
      {{"--version"}, Request::Version, nullptr},
      {{"-x"}, Request::Refused, "unknown option -x"},
      {{"-"}, Request::Refused, "unknown option -"},
      {{"a", "b"}, Request::Refused, "extra operand b"},
      // --help and --version win over whatever else stands before "--", as for GNU tools;
      // the first of the two is answered.
      {{"--help", "robots"}, Request::Help, nullptr},
      {{"robots", "extra", "--help"}, Request::Help, nullptr},
      {{"-x", "--version", "--help"}, Request::Version, nullptr},
      {{"robots", "--", "--help"}, Request::Refused, "extra operand --help"},
      {{"--", "a", "b"}, Request::Refused, "extra operand b"},
  };
  for (const auto& c : cases) {
    const CommandLine line = parse(c.args);
    const std::string shown = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(line.request, c.request) << shown;
    if (c.request == Request::Refused) {
      EXPECT_EQ(line.refusal, c.operand) << shown;
    }
    if (c.request != Request::Run) continue;
    ASSERT_EQ(line.operand.has_value(), c.operand != nullptr) << shown;
    if (c.operand) {
      EXPECT_EQ(*line.operand, c.operand);
    }
  }
}

// A program's own options come before the operand (or "--"); elsewhere, or an option of
// another program, they are refused like any other argument that starts with "-".
TEST(CommandLine, TakesTheProgramsOwnOptionsBeforeOrAfterTheOperand) {
  using Request = CommandLine::Request;
  const struct {
    std::vector<std::string> args;
    Request request;
    bool given;
    const char* operand;  // nullptr for none
  } cases[] = {
      {{"--no-key-panel"}, Request::Run, true, nullptr},
      {{"--no-key-panel", "robots"}, Request::Run, true, "robots"},
      {{"--no-key-panel", "--no-key-panel"}, Request::Run, true, nullptr},
      {{"--no-key-panel", "--", "-x"}, Request::Run, true, "-x"},
      {{"--", "--no-key-panel"}, Request::Run, false, "--no-key-panel"},
      {{"robots"}, Request::Run, false, "robots"},
      {{"robots", "--no-key-panel"}, Request::Run, true, "robots"},
      {{"robots", "--", "--no-key-panel"}, Request::Refused, false, nullptr},
      {{"robots", "-x"}, Request::Refused, false, nullptr},
      {{"--no-key-panel", "--help"}, Request::Help, false, nullptr},
      {{"--no-key-panel", "a", "b"}, Request::Refused, false, nullptr},
  };
  for (const auto& c : cases) {
    const CommandLine line = parse(c.args, {"--no-key-panel"});
    EXPECT_EQ(line.request, c.request) << c.args[0];
    if (c.request != Request::Run) continue;
    EXPECT_EQ(line.has("--no-key-panel"), c.given) << c.args[0];
    EXPECT_EQ(line.options.size(), c.given ? 1u : 0u) << c.args[0];
    ASSERT_EQ(line.operand.has_value(), c.operand != nullptr) << c.args[0];
    if (c.operand) {
      EXPECT_EQ(*line.operand, c.operand);
    }
  }
  EXPECT_EQ(parse({"--no-key-panel"}).request, Request::Refused) << "not an option of every program";
}

// A program of several files takes them all in order; an option among them is still refused.
TEST(CommandLine, TakesAnyNumberOfOperandsWhereTheProgramWantsThem) {
  using Request = CommandLine::Request;
  const struct {
    std::vector<std::string> args;
    Request request;
    std::vector<std::string> operands;  // for a refused line: the refusal alone
  } cases[] = {
      {{}, Request::Run, {}},
      {{"a", "b", "c"}, Request::Run, {"a", "b", "c"}},
      {{"a", "--", "-x", "b"}, Request::Run, {"a", "-x", "b"}},
      {{"a", "-V", "b"}, Request::Refused, {"unknown option -V"}},
      {{"--help"}, Request::Help, {}},
  };
  for (const auto& c : cases) {
    const CommandLine line = parse(c.args, {}, Operands::Any);
    EXPECT_EQ(parse(c.args, {}, Operands::AnyOrStandardInput).operands, line.operands);
    EXPECT_EQ(line.request, c.request) << testing::PrintToString(c.args);
    if (c.request == Request::Refused) {
      EXPECT_EQ(std::vector<std::string>{line.refusal}, c.operands);
    } else {
      EXPECT_EQ(line.operands, c.operands);
      EXPECT_FALSE(line.operand.has_value());
    }
  }
}

// "-" is standard input only for a program that reads it, and only before "--"; after it,
// a file of that name.
TEST(CommandLine, TakesADashForStandardInputWhereTheProgramReadsIt) {
  EXPECT_EQ(parse({"a", "-"}, {}, Operands::Any).refusal, "unknown option -");
  const CommandLine line = parse({"a", "-", "--", "-"}, {}, Operands::AnyOrStandardInput);
  EXPECT_EQ(line.request, CommandLine::Request::Run);
  EXPECT_EQ(line.operands, (std::vector<std::string>{"a", "-", "./-"}));
  EXPECT_EQ(parse({"-x", "-"}, {}, Operands::AnyOrStandardInput).refusal, "unknown option -x");
}

TEST(ShellQuoted, QuotesOnlyWhatAShellWouldSplitOrExpand) {
  EXPECT_EQ(shellQuoted("robots"), "robots");
  EXPECT_EQ(shellQuoted("/home/ann/robots-2"), "/home/ann/robots-2");
  EXPECT_EQ(shellQuoted("my robots"), "'my robots'");
  EXPECT_EQ(shellQuoted("$HOME"), "'$HOME'");
  EXPECT_EQ(shellQuoted("ann's"), "'ann'\\''s'");
  EXPECT_EQ(shellQuoted("*"), "'*'");
  EXPECT_EQ(shellQuoted(""), "''");
}

// The command suggested for the neighbour must run from where the user is: beside the path
// the program was started with, or beside the file a link to it leads to.
TEST(NeighbourCommand, NamesTheNeighbourBesideThePathOrBesideTheLinkedFile) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("neighbour-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "build");
  fs::create_directories(root / "bin");
  for (const char* program : {"zozizavi", "zozizavi-init"}) {
    std::ofstream(root / "build" / program) << "#!/bin/sh\n";
    fs::permissions(root / "build" / program, fs::perms::owner_all);
  }
  fs::create_symlink(root / "build" / "zozizavi", root / "bin" / "zozizavi");
  const std::string build = fs::canonical(root / "build").string();

  EXPECT_EQ(neighbourCommand((build + "/zozizavi").c_str(), "zozizavi-init"),
            build + "/zozizavi-init");
  EXPECT_EQ(neighbourCommand((root / "bin" / "zozizavi").c_str(), "zozizavi-init"),
            build + "/zozizavi-init");
  // Found on the PATH, or with no neighbour anywhere: the bare name.
  EXPECT_EQ(neighbourCommand("zozizavi", "zozizavi-init"), "zozizavi-init");
  EXPECT_EQ(neighbourCommand((build + "/zozizavi").c_str(), "zozizavi-other"), "zozizavi-other");
  fs::remove_all(root);
}

}  // namespace
