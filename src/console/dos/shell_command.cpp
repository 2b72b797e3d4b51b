// The program's own small command interpreter for the file listings of menu choices 8 and
// 9. It knows one command, DIR with an optional wildcard pattern and the /P switch, and
// lists the current folder only. No system shell is started: nothing of the command text
// ever reaches one, and a pattern is matched against the names of this folder, never
// opened as a path.
#include "console/dos/shell_command.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "console/files/folder_entries.h"
#include "console/terminal/console.h"
#include "console/text/ascii_case.h"
#include "console/text/error_code.h"
#include "console/text/utf8.h"

namespace {

constexpr std::size_t MaxCommandLength = 124;
// A screenful: the scrolling rows less the one the prompt needs.
constexpr int PageRows = TextScreen::ScrollRows - 1;
constexpr std::size_t NameWidth = 40;

struct DirCommand {
  std::u32string pattern = U"*";
  bool pauseEachScreen = false;
};

bool isBlank(char32_t c) { return c == U' ' || c == U'\t'; }

bool sameLetters(std::u32string_view text, std::u32string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (asciiUpper(text[i]) != word[i]) return false;
  }
  return true;
}

std::vector<std::u32string> splitAtBlanks(std::u32string_view text) {
  std::vector<std::u32string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isBlank(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !isBlank(text[i])) ++i;
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

// "DIR", then blanks and at most one pattern, and switches each starting with "/" ("/P",
// "/p", "/P/P"). The command word may touch its switch ("DIR/P"). Anything else is refused
// with error 5.
DirCommand parseDirCommand(std::u32string_view text) {
  std::size_t start = 0;
  while (start < text.size() && isBlank(text[start])) ++start;
  std::size_t end = start;
  while (end < text.size() && !isBlank(text[end]) && text[end] != U'/') ++end;
  if (!sameLetters(text.substr(start, end - start), U"DIR")) {
    throw ErrorCode(error::IllegalFunctionCall);
  }
  DirCommand command;
  bool patternSeen = false;
  for (const std::u32string& word : splitAtBlanks(text.substr(end))) {
    if (word.front() == U'/') {
      for (std::size_t i = 0; i < word.size(); i += 2) {
        if (i + 1 >= word.size() || word[i] != U'/' || asciiUpper(word[i + 1]) != U'P') {
          throw ErrorCode(error::IllegalFunctionCall);
        }
        command.pauseEachScreen = true;
      }
    } else {
      if (patternSeen) throw ErrorCode(error::IllegalFunctionCall);
      command.pattern = word;
      patternSeen = true;
    }
  }
  return command;
}

bool sameCharacter(char32_t patternCharacter, char32_t nameCharacter) {
  return patternCharacter == U'?' || asciiUpper(patternCharacter) == asciiUpper(nameCharacter);
}

// "*" stands for any run of characters, "?" for exactly one; letters match in either case.
// On a mismatch only the last "*" takes one more character, so a pattern of many stars
// costs at most pattern length x name length steps.
bool matchesWildcards(std::u32string_view pattern, std::u32string_view name) {
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t lastStar = std::u32string_view::npos;
  std::size_t starTakesUpTo = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] != U'*' && sameCharacter(pattern[p], name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == U'*') {
      lastStar = p++;
      starTakesUpTo = n;
    } else if (lastStar != std::u32string_view::npos) {
      p = lastStar + 1;
      n = ++starTakesUpTo;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == U'*') ++p;
  return p == pattern.size();
}

// As at the PC's prompt, a trailing ".*" also matches a name without that part, so "*.*"
// lists everything and "README.*" finds "README".
bool matchesPattern(std::u32string_view pattern, std::u32string_view name) {
  if (matchesWildcards(pattern, name)) return true;
  return pattern.ends_with(U".*") &&
         matchesWildcards(pattern.substr(0, pattern.size() - 2), name);
}

std::u32string ascii(const std::string& text) { return std::u32string(text.begin(), text.end()); }

// One entry per line: the name (cut with "~" past 40 columns), the size or <DIR>, and the
// time of the last change, year first so it reads the same everywhere.
std::u32string entryLine(const FolderEntry& entry) {
  std::u32string line = cutToWidth(entry.name, NameWidth);
  line.resize(NameWidth, U' ');
  char details[64];
  std::tm local{};
  localtime_r(&entry.modified, &local);
  char when[32];
  std::strftime(when, sizeof when, "%Y-%m-%d  %H:%M", &local);
  if (entry.isDirectory) {
    std::snprintf(details, sizeof details, "%16s  %s", "<DIR>", when);
  } else {
    std::snprintf(details, sizeof details, "%16ju  %s", entry.size, when);
  }
  return line + ascii(details);
}

// Raised by the printer when the user breaks the listing off at its prompt.
struct ListingBrokenOff {};

// Prints the listing line by line; with /P it stops with a prompt before a line that
// would push the first line of the screenful off the top.
class ListingPrinter {
 public:
  ListingPrinter(Console& console, bool pauseEachScreen)
      : console_(console), pauseEachScreen_(pauseEachScreen) {}

  void line(std::u32string_view text) {
    const auto width = static_cast<std::size_t>(TextScreen::Columns);
    const int rows = text.empty() ? 1 : static_cast<int>((text.size() + width - 1) / width);
    if (pauseEachScreen_ && rowsOnPage_ > 0 && rowsOnPage_ + rows > PageRows) {
      console_.printText("Press any key to continue . . .", Then::Stay);
      KeyPanel keys = anyKeyPanel("FILE LISTING", "next page");
      keys.lines.push_back({"Ctrl+C, Esc", "stop the listing"});
      console_.showKeys(keys);
      const KeyText key = console_.waitKey();
      if (key == KeyText{keychar::CtrlC} || key == KeyText{keychar::Escape}) {
        if (key == KeyText{keychar::CtrlC}) console_.printText("^C", Then::Stay);
        console_.screen().lineEnd();
        throw ListingBrokenOff{};
      }
      console_.screen().lineEnd();
      rowsOnPage_ = 0;
    }
    for (const char32_t c : text) console_.screen().put(c);
    console_.screen().lineEnd();
    rowsOnPage_ += rows;
  }

 private:
  Console& console_;
  bool pauseEachScreen_;
  int rowsOnPage_ = 0;
};

}  // namespace

namespace {

void printListing(Console& console, const DirCommand& command);

}  // namespace

ListingEnd runShellCommand(Console& console, std::string_view commandText) {
  const std::u32string text = decodeUtf8(commandText);
  if (text.size() > MaxCommandLength) throw ErrorCode(error::IllegalFunctionCall);
  try {
    printListing(console, parseDirCommand(text));
  } catch (const ListingBrokenOff&) {
    return ListingEnd::BrokenOff;
  }
  return ListingEnd::Whole;
}

namespace {

void printListing(Console& console, const DirCommand& command) {
  std::vector<FolderEntry> matching;
  for (FolderEntry& entry : readFolderEntries()) {
    if (matchesPattern(command.pattern, entry.name)) matching.push_back(std::move(entry));
  }
  // Sizes and times only of what is listed: the pattern usually leaves few of many.
  addSizesAndTimes(matching);
  ListingPrinter out(console, command.pauseEachScreen);
  out.line(U"");
  out.line(U" Directory of " + currentFolderPath());
  out.line(U"");
  if (matching.empty()) {
    out.line(U"File not found");
    return;
  }
  int files = 0;
  int folders = 0;
  std::uintmax_t fileBytes = 0;
  for (const FolderEntry& entry : matching) {
    out.line(entryLine(entry));
    if (entry.isDirectory) {
      ++folders;
    } else {
      ++files;
      fileBytes += entry.size;
    }
  }
  char summary[80];
  std::snprintf(summary, sizeof summary, "%10d File(s) %16ju bytes", files, fileBytes);
  out.line(ascii(summary));
  std::snprintf(summary, sizeof summary, "%10d Dir(s)  %16lld bytes free", folders,
                bytesFreeForUser());
  out.line(ascii(summary));
}

}  // namespace
