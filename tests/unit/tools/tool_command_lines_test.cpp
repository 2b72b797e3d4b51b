// The command lines of zozizavi-print, zozizavi-init and zozizavi-history: what each asks,
// and the refusal (with or without the usage line) of each line that is wrong.
#include "tools/tool_command_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Request = StandardRequest::Request;

template <typename Parsed>
Parsed parse(Parsed (*parser)(int, char**), std::vector<std::string> args) {
  args.insert(args.begin(), "zozizavi-tool");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return parser(static_cast<int>(args.size()), argv.data());
}

// What a refused line must say: the refusal, and whether the usage line follows.
struct Refusal {
  std::vector<std::string> args;
  std::string refusal;
  bool withUsage = true;
};

template <typename Parsed>
void expectRefusals(Parsed (*parser)(int, char**), const std::vector<Refusal>& cases) {
  for (const Refusal& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Parsed parsed = parse(parser, c.args);
    EXPECT_EQ(parsed.request, Request::Refused);
    EXPECT_EQ(parsed.refusal, c.refusal);
    EXPECT_EQ(parsed.withUsage, c.withUsage);
  }
}

TEST(PrintArguments, ReadsAListingADiffOrATextconv) {
  using Mode = PrintRequest::Mode;
  const struct {
    std::vector<std::string> args;
    Mode mode;
    std::string file;  // the listing's or the textconv's; a diff's OLD and NEW, " "-joined
    bool standardInput;
    bool bareProgram;
  } cases[] = {
      {{"BOT.ZRV"}, Mode::Listing, "BOT.ZRV", false, false},
      {{"-"}, Mode::Listing, "-", true, false},
      {{"--mox", "-"}, Mode::Listing, "-", true, true},
      {{"-", "--mox"}, Mode::Listing, "-", true, true},
      // A file named "-" or "--mox" after "--".
      {{"--", "-"}, Mode::Listing, "-", false, false},
      {{"--mox", "--", "--mox"}, Mode::Listing, "--mox", false, true},
      {{"--diff", "OLD.ZRV", "NEW.MOX"}, Mode::Diff, "OLD.ZRV NEW.MOX", false, false},
      {{"OLD.ZRV", "--mox", "-", "--diff"}, Mode::Diff, "OLD.ZRV -", false, true},
      {{"--diff", "--", "-x", "NEW.ZRV"}, Mode::Diff, "-x NEW.ZRV", false, false},
      // --textconv wins over --diff, and takes its one file whatever it is named after "--".
      {{"--textconv", "BOT.ZRV"}, Mode::Textconv, "BOT.ZRV", false, false},
      {{"BOT.ZRV", "--textconv", "--textconv"}, Mode::Textconv, "BOT.ZRV", false, false},
      {{"--textconv", "--", "--diff"}, Mode::Textconv, "--diff", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const PrintRequest request = parse(parsePrintArguments, c.args);
    ASSERT_EQ(request.request, Request::Run) << request.refusal;
    EXPECT_EQ(request.mode, c.mode);
    if (c.mode == Mode::Diff) {
      const auto named = [](const DiffSide& side) { return side.path.empty() ? "-" : side.path; };
      EXPECT_EQ(named(request.earlier) + " " + named(request.current), c.file);
      // A side is a bare program by --mox or by its name; standard input only by --mox.
      EXPECT_EQ(request.earlier.bareProgram, c.bareProgram);
      EXPECT_EQ(request.current.bareProgram, c.bareProgram || c.file.ends_with(".MOX"));
    } else {
      EXPECT_EQ(request.file, c.file);
      EXPECT_EQ(request.standardInput, c.standardInput);
      EXPECT_EQ(request.bareProgram, c.bareProgram);
    }
  }
}

TEST(PrintArguments, RefusesEachWrongLineWithItsReason) {
  expectRefusals(parsePrintArguments, {
      // The listing: a file or standard input, the usage line alone says so.
      {{}, ""},
      {{"-", "BOT.ZRV"}, ""},
      {{"--mox"}, ""},
      {{"A.ZRV", "B.ZRV"}, "extra operand B.ZRV"},
      {{"-", "-"}, "unknown option -"},
      {{"--mox", "--mox", "-"}, "unknown option --mox"},
      {{"-x", "A.ZRV", "B.ZRV"}, "extra operand A.ZRV"},
      // The diff: what is wrong first, in the order given.
      {{"--diff", "BASE.ZRV"}, "--diff takes two files, OLD and NEW"},
      {{"--diff", "-", "-"}, "standard input can be only one of the two files"},
      {{"--diff", "-x", "BASE.ZRV"}, "unknown option -x"},
      {{"--diff", "--mox", "A", "--mox", "-y"}, "--mox given twice"},
      {{"--diff", "--diff", "A", "B"}, "--diff given twice"},
      {{"--diff", "A.ZRV", ""}, "the file name is empty ('')"},
      // The textconv: one reason, whatever is wrong.
      {{"--textconv"}, "--textconv takes one file"},
      {{"--textconv", "A.ZRV", "B.ZRV"}, "--textconv takes one file"},
      {{"--textconv", "--diff", "A.ZRV"}, "--textconv takes one file"},
      {{"--textconv", "-"}, "--textconv takes one file"},
      {{"--textconv", ""}, "--textconv takes one file"},
  });
}

// --help and --version win over every other argument before "--", in every mode.
TEST(ToolArguments, AnswerHelpAndVersionBeforeTheirOwnGrammar) {
  const struct {
    std::vector<std::string> args;
    Request request;
  } cases[] = {
      {{"--textconv", "--help"}, Request::Help},
      {{"--diff", "-x", "-h"}, Request::Help},
      {{"--robots", "9", "--version"}, Request::Version},
      {{"--print", "--help"}, Request::Help},
      {{"--bogus", "--version", "--help"}, Request::Version},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    EXPECT_EQ(parse(parsePrintArguments, c.args).request, c.request);
    EXPECT_EQ(parse(parseInitArguments, c.args).request, c.request);
    EXPECT_EQ(parse(parseHistoryArguments, c.args).request, c.request);
  }
  // After "--" it names a file or a folder.
  EXPECT_EQ(parse(parsePrintArguments, {"--", "--help"}).file, "--help");
  EXPECT_EQ(parse(parseInitArguments, {"--", "--help"}).folder, "--help");
  EXPECT_EQ(parse(parseHistoryArguments, {"--", "--help"}).folder, "--help");
}

TEST(InitArguments, ReadsTheCountAndTheFolder) {
  const struct {
    std::vector<std::string> args;
    int robots;
    const char* folder;  // nullptr for none
  } cases[] = {
      {{}, 0, nullptr},
      {{"ws"}, 0, "ws"},
      {{"--robots", "3"}, 3, nullptr},
      {{"ws", "--robots=6"}, 6, "ws"},
      {{"--robots", "1", "--", "-ws"}, 1, "-ws"},
      {{"--", "--robots=2"}, 0, "--robots=2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const InitRequest request = parse(parseInitArguments, c.args);
    ASSERT_EQ(request.request, Request::Run) << request.refusal;
    EXPECT_EQ(request.robots, c.robots);
    EXPECT_EQ(request.folder.value_or("(none)"), c.folder ? c.folder : "(none)");
  }
  expectRefusals(parseInitArguments, {
      // A count refused for what it is: where it stands is right, so no usage line.
      {{"--robots"}, "--robots needs a number from 1 to 6", false},
      {{"--robots", "7"}, "--robots takes a number from 1 to 6, not \"7\"", false},
      {{"--robots=03"}, "--robots takes a number from 1 to 6, not \"03\"", false},
      {{"--robots", "--"}, "--robots takes a number from 1 to 6, not \"--\"", false},
      {{"--robots", "--", "3"}, "--robots takes a number from 1 to 6, not \"--\"", false},
      // The count is read before the operands are looked at.
      {{"-x", "--robots", "0"}, "--robots takes a number from 1 to 6, not \"0\"", false},
      {{"-x"}, "unknown option -x"},
      {{"a", "b"}, "extra operand b"},
      {{"--robots", "3", "--robots", "4"}, "extra operand 4"},
  });
}

TEST(HistoryArguments, ReadsTheFolderTheCommandTheNameAndTheNumber) {
  using Action = HistoryRequest::Action;
  const struct {
    std::vector<std::string> args;
    const char* folder;  // nullptr for none
    Action action;
    const char* name;
    int number;
  } cases[] = {
      {{}, nullptr, Action::List, "", 1},
      {{"ws"}, "ws", Action::List, "", 1},
      {{"--", "-ws"}, "-ws", Action::List, "", 1},
      {{"--print", "ZARVDAT1.DAT"}, nullptr, Action::Print, "ZARVDAT1.DAT", 1},
      {{"ws", "--diff", "GRID.MOX", "12"}, "ws", Action::Diff, "GRID.MOX", 12},
      {{"--restore", "-odd.zrv", "99999"}, nullptr, Action::Restore, "-odd.zrv", 99999},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const HistoryRequest request = parse(parseHistoryArguments, c.args);
    ASSERT_EQ(request.request, Request::Run) << request.refusal;
    EXPECT_EQ(request.folder.value_or("(none)"), c.folder ? c.folder : "(none)");
    EXPECT_EQ(request.action, c.action);
    EXPECT_EQ(request.name, c.name);
    EXPECT_EQ(request.number, c.number);
  }
  expectRefusals(parseHistoryArguments, {
      {{"--"}, "-- takes a folder"},
      {{"--print"}, "--print takes a file name"},
      {{"--diff", ""}, "--diff takes a file name"},
      {{"--restore", "ZARVDAT1.DAT", "0"}, "no version number: 0"},
      {{"--print", "A.ZRV", "100000"}, "no version number: 100000"},
      {{"--print", "A.ZRV", "1", "2"}, "extra operand 2"},
      {{".", "..", "--print"}, "extra operand .."},
      {{"--bogus"}, "unknown option --bogus"},
      {{"ws", "--", "x"}, "unknown option --"},
      {{"--restore", "../B.ZRV"}, "--restore takes the name of a file of the workspace, without "
                                  "a folder: ../B.ZRV"},
      {{"--print", ".."}, "--print takes the name of a file of the workspace, without a "
                          "folder: .."},
  });
}

}  // namespace
