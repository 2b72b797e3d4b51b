// The earlier versions the editor keeps of the files it replaces: lists them with what
// differs from the file as it is now, prints one as it was on disk, shows what differs
// cell by cell, or puts one back (keeping the content it replaces as a version, so a
// restore can be undone too).
#include <time.h>

#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/files/file_history.h"
#include "console/files/own_files.h"
#include "console/files/working_folder.h"
#include "console/saving/number_file_writer.h"
#include "console/text/ascii_case.h"
#include "console/text/command_line.h"
#include "console/text/error_code.h"
#include "console/text/escaped_text.h"
#include "console/text/standard_streams.h"
#include "tools/robot_diff.h"
#include "tools/tool_command_lines.h"
#include "workspace/bare_programs.h"
#include "workspace/file_names.h"
#include "workspace/robot_difference.h"
#include "workspace/robot_records.h"
#include "workspace/version_listing.h"

namespace {

constexpr const char* Usage =
    "usage: zozizavi-history [DIR] [--print | --diff | --restore NAME [N]] | --help | --version";

void printHelp() {
  std::fputs(
      "usage: zozizavi-history [DIR]\n"
      "       zozizavi-history [DIR] --print NAME [N]\n"
      "       zozizavi-history [DIR] --diff NAME [N]\n"
      "       zozizavi-history [DIR] --restore NAME [N]\n"
      "       zozizavi-history --help | --version\n"
      "\n"
      "Before the robot editor zozizavi replaces a file with other bytes (the\n"
      "robots at quit, a robot saved or a program exported over a file of that\n"
      "name), it keeps the old bytes as an earlier version, in the hidden folder\n"
      ".zozizavi-history of the workspace (or, where that cannot be written, under\n"
      "$XDG_STATE_HOME/zozizavi).\n"
      "\n"
      "  DIR           the workspace folder; the current folder when omitted.\n"
      "  (no command)  lists, for each file, its versions newest first: the number\n"
      "                (1 = the newest), when it was kept, and what differs from the\n"
      "                file as it is now (cells and hardware values of a robot).\n"
      "  --print       writes version N of NAME (default 1) to standard output, byte\n"
      "                for byte, for instance to look at it:\n"
      "                zozizavi-history --print ZARVDAT1.DAT 2 | zozizavi-print -\n"
      "  --diff        what differs from version N of NAME (default 1) to the file\n"
      "                now, as zozizavi-print --diff says it: each cell that differs\n"
      "                with both codes and descriptions, then the hardware values.\n"
      "  --restore     puts version N of NAME (default 1) back as NAME; what NAME held\n"
      "                becomes the newest version, so the restore can be undone the\n"
      "                same way. Refused while an editor works in the folder.\n"
      "\n"
      "NAME is a file of the workspace, without a folder; it may differ in letter\n"
      "case from the file's name.\n"
      "\n"
      "Exit status: 0 when done; 1 when refused or there is nothing to do (no such\n"
      "version, the folder in use, a file that cannot be written); 2 for a bad\n"
      "command line or folder. With --diff, as diff(1): 0 the same, 1 different,\n"
      "2 no such version, a file that cannot be read, or a bad command line.\n"
      "\n"
      "More in the manual page: man zozizavi-history\n",
      stdout);
}

// Every message passes the one escaping rule: it names files another user may have put
// into a shared folder.
void printError(const std::string& text) {
  std::fprintf(stderr, "zozizavi-history: %s\n", escapeControls(text).c_str());
}

// What was found and left alone, each once.
void printLeftAlone(const std::vector<std::string>& leftAlone) {
  for (const std::string& line : linesToTell(leftAlone)) printError(line);
}

using Request = HistoryRequest;
using Action = HistoryRequest::Action;

std::string localTimeText(std::int64_t microseconds) {
  const time_t seconds = static_cast<time_t>(microseconds / 1000000);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// For each file its versions, newest first, with what differs from the file now.
void printListing(std::FILE* out, const std::vector<ShownVersion>& versions) {
  for (const ListedFile& file : describeVersions(versions)) {
    std::fprintf(out, "%s\n", escapeControls(file.name).c_str());
    std::size_t number = 0;
    for (const ListedVersion& version : file.versions) {
      std::fprintf(out, "%5zu  %s  %s\n", ++number, localTimeText(version.keptAt).c_str(),
                   escapeControls(version.difference).c_str());
    }
  }
}

int listAll() {
  std::vector<std::string> leftAlone;
  const std::vector<ShownVersion> versions = versionsToShow({}, leftAlone);
  printLeftAlone(leftAlone);
  if (versions.empty()) {
    printError("no earlier versions of any file in " + currentFolderAbsolute());
    return 1;
  }
  printListing(stdout, versions);
  return standardOutputFailed("zozizavi-history") ? 1 : 0;
}

// Version number of the name, or nothing after telling on standard error what there is.
std::optional<ShownVersion> chosenVersion(const Request& request) {
  std::vector<std::string> leftAlone;
  std::vector<ShownVersion> versions = versionsToShow(request.name, leftAlone);
  printLeftAlone(leftAlone);
  if (versions.empty()) {
    printError(request.name + " has no earlier versions");
  } else if (static_cast<std::size_t>(request.number) > versions.size()) {
    printError(request.name + " has " + std::to_string(versions.size()) +
               (versions.size() == 1 ? " earlier version" : " earlier versions") + ", no version " +
               std::to_string(request.number));
  } else {
    ShownVersion& chosen = versions[static_cast<std::size_t>(request.number) - 1];
    if (chosen.unreadable.empty()) return std::move(chosen);
    printError(chosen.version.path + " " + chosen.unreadable);
    return std::nullopt;
  }
  std::vector<std::string> leftOut;
  const std::vector<ShownVersion> all = versionsToShow({}, leftOut);
  if (all.empty()) {
    std::fprintf(stderr, "There are no earlier versions in %s.\n",
                 escapeControls(currentFolderAbsolute()).c_str());
  } else {
    std::fprintf(stderr, "There are:\n");
    printListing(stderr, all);
  }
  return std::nullopt;
}

int printVersion(const Request& request) {
  const std::optional<ShownVersion> version = chosenVersion(request);
  if (!version) return 1;
  if (!version->bytes.bytes) {
    printError(version->version.path + " is larger than any robot file (" +
               std::to_string(version->bytes.size) + " bytes); nothing printed");
    return 1;
  }
  const std::string& bytes = *version->bytes.bytes;
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  return standardOutputFailed("zozizavi-history") ? 1 : 0;
}

// The version against the file as it is now, both read as the name's kind of file; the
// version from the bytes read when it was found to be the user's own.
int diffVersion(const Request& request) {
  const std::optional<ShownVersion> version = chosenVersion(request);
  if (!version) return DiffTrouble;
  const std::string name = currentFileName(version->version.name);
  if (!version->bytes.bytes) {
    printError(version->version.path + " is larger than any robot file (" +
               std::to_string(version->bytes.size) + " bytes)");
    return DiffTrouble;
  }
  const bool bareProgram = isBareProgramFileName(name);
  DiffSide earlier{version->version.path, bareProgram,
                   "version " + std::to_string(request.number) + " of " + name};
  earlier.bytes = &*version->bytes.bytes;
  return printRobotDifference("zozizavi-history", earlier, DiffSide{name, bareProgram, {}});
}

// Only what the editor could read back is put in a workspace file's place: a robot record,
// or a bare program for a .MOX file. Empty when the version is one, else why not.
std::string unrestorableReason(const ShownVersion& version, const std::string& name) {
  if (!version.bytes.bytes) {
    return "it is larger than any robot file (" + std::to_string(version.bytes.size) + " bytes)";
  }
  const bool bareProgram = isBareProgramFileName(name);
  const RobotFileRead read = robotOfBytes(version.version.path, version.bytes, bareProgram);
  if (read.robot) return {};
  return std::string(bareProgram ? "it is no bare program" : "it is no robot record") + " (" +
         read.unreadable + ")";
}

int restoreVersion(const Request& request) {
  // Held until the end, so that no editor starts on the folder halfway.
  const FolderLock lock = FolderLock::lockCurrentFolder(MaxFileName);
  if (lock.state() == FolderLock::State::InUse) {
    printError(currentFolderAbsolute() + " is in use by " + lock.holderText() +
               "; quit the editor first. Nothing was restored");
    return 1;
  }
  const std::optional<ShownVersion> version = chosenVersion(request);
  if (!version) return 1;
  const std::string name = currentFileName(version->version.name);
  if (const std::string why = unrestorableReason(*version, name); !why.empty()) {
    printError("version " + std::to_string(request.number) + " of " + name + " is not put back: " +
               why + ". Nothing was restored");
    return 1;
  }
  const std::string& bytes = *version->bytes.bytes;
  bool fileWasThere = true;
  // What the file holds now is kept first, or the file stays as it is.
  VersionKeeper versions{VersionKeeping::Required, LargestRecordBytes, {}, {}};
  try {
    try {
      // A file larger than any version is not read whole: it holds none of them.
      if (readVersionSizedBytes(name, LargestRecordBytes).bytes == bytes) {
        printError(name + " holds version " + std::to_string(request.number) +
                   " already; nothing to restore");
        return 1;
      }
    } catch (const ErrorCode& failure) {
      if (failure.code() != error::FileNotFound) throw;
      fileWasThere = false;
    }
    NumberFileWriter writer = NumberFileWriter::open(name, versions, FolderSync::now(), std::nullopt);
    writer.writeBytes(bytes);
    writer.close();
  } catch (const ErrorCode& failure) {
    printLeftAlone(versions.leftAlone);
    printError(std::string(failure.what()) + "; nothing was restored");
    return 1;
  } catch (const VersionNotKept& failure) {
    printLeftAlone(versions.leftAlone);
    printError(std::string(failure.what()) + "; nothing was restored");
    return 1;
  }
  printLeftAlone(versions.leftAlone);
  // A file that was gone held nothing to keep.
  std::printf("%s: version %d of %s put back%s\n", escapeControls(name).c_str(), request.number,
              localTimeText(version->version.keptAt).c_str(),
              fileWasThere ? "; what the file held before is version 1 now" : "");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  checkOutputsAtExit("zozizavi-history");
  const HistoryRequest request = parseHistoryArguments(argc, argv);
  if (request.request != StandardRequest::Request::Run) {
    return *answerStandardRequest(request, "zozizavi-history " ZOZIZAVI_VERSION, Usage,
                                  printHelp);
  }
  if (request.folder) {
    if (const std::string notEntered = enterFolder(*request.folder); !notEntered.empty()) {
      printError(notEntered);
      return 2;
    }
  }
  switch (request.action) {
    case Action::List:
      return listAll();
    case Action::Print:
      return printVersion(request);
    case Action::Diff:
      return diffVersion(request);
    case Action::Restore:
      return restoreVersion(request);
  }
  return 2;
}
