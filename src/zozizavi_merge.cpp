// Merges a robot file or a bare program for git, three ways: the common ancestor, ours and
// theirs, cell by cell and hardware value by hardware value, so that two branches that
// change different cells of one robot merge without a conflict. Git names it as the merge
// driver of robot files; the merged robot takes the place of ours.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "console/files/file_history.h"
#include "console/saving/number_file_writer.h"
#include "console/text/command_line.h"
#include "console/text/error_code.h"
#include "console/text/escaped_text.h"
#include "console/text/standard_streams.h"
#include "tools/robot_merge.h"
#include "workspace/bare_programs.h"

namespace {

// Chooses one file kind for all three inputs, reads and merges them in memory, and only then opens
// OURS for writing, so the sides are read before anything is replaced. A result with bytes is
// written even when it has conflicts. The messages follow on standard error, and the exit status
// tells git whether to stop at the file.
constexpr const char* Usage =
    "usage: zozizavi-merge [--mox] BASE OURS THEIRS [NAME] | --help | --version";

void printHelp() {
  std::cout
      << "usage: zozizavi-merge [--mox] BASE OURS THEIRS [NAME]\n"
         "       zozizavi-merge --help | --version\n"
         "\n"
         "Merges three versions of a robot file (NAME.ZRV, ZARVDATn.DAT) or a bare\n"
         "program (NAME.MOX) of the robot editor zozizavi, as git's merge driver: BASE\n"
         "is their common ancestor, OURS and THEIRS the two sides. Each cell and each\n"
         "hardware value that only one side changed takes that side's value; changed\n"
         "on both sides to the same value, that value; changed on both sides to\n"
         "different values, it is a conflict. The merged robot is written over OURS,\n"
         "one value per line as the editor writes it.\n"
         "\n"
         "  NAME   the file's name in the repository (git's %P): a name that ends in\n"
         "         .MOX is merged as a bare program; messages name the file so.\n"
         "         Without NAME, OURS tells the kind and names the file.\n"
         "  --mox  merges bare programs whatever the names.\n"
         "\n"
         "Each conflict is said on standard error in the listing's words, such as\n"
         "  ZARVDAT1.DAT: (2, 4): ours 3 ATTACK (D), theirs 61 ..., base 0 BLANK\n"
         "and OURS keeps our value there, so that the editor opens the file: decide\n"
         "there, then git add the file. A version that is no robot (a file that cannot\n"
         "be read, an item that is not a whole number, notes after the record) leaves\n"
         "OURS as it was, and the message says why.\n"
         "\n"
         "In a repository (the README and the manual page give all the lines):\n"
         "  git config merge.zozizavi.driver \\\n"
         "      \"'$(command -v zozizavi-merge)' %O %A %B %P\"\n"
         "\n"
         "Exit status: 0 merged; 1 a conflict (git then stops and marks the file); 2 a\n"
         "bad argument, or OURS could not be written (OURS is as it was).\n"
         "\n"
         "More in the manual page: man zozizavi-merge\n";
}

}  // namespace

int main(int argc, char** argv) {
  // Status 1 already means a conflict here, so 2 is passed, where the sibling tools name no
  // status.
  checkOutputsAtExit("zozizavi-merge", 2);
  const CommandLine line = parseCommandLine(argc, argv, {"--mox"}, Operands::Any);
  if (line.request != CommandLine::Request::Run) {
    return *answerStandardRequest(line, "zozizavi-merge " ZOZIZAVI_VERSION, Usage, printHelp);
  }
  const std::vector<std::string>& files = line.operands;
  // Checked only after help and version requests are answered, since those come without operands.
  if (files.size() < 3 || files.size() > 4) {
    // files[4] is evaluated only when there are at least five operands: with five it is the first
    // one too many, with two the other text is chosen.
    const StandardRequest refused = refusedCommandLine(
        files.size() < 3 ? "BASE, OURS and THEIRS are needed" : "extra operand " + files[4]);
    return *answerStandardRequest(refused, "zozizavi-merge " ZOZIZAVI_VERSION, Usage, printHelp);
  }
  const std::string& ours = files[1];
  // Git may hand over OURS under a temporary name, so the fourth operand, when given, serves for
  // messages and for the kind of file; reading and writing still use ours.
  const std::string& name = files.size() == 4 ? files[3] : ours;
  const std::string shown = escapeControls(name);
  // One answer holds for all three sides. With OURS as .merge_file_a1 and NAME as BOT.MOX this is
  // true; without NAME the same file would be read as a robot record unless --mox is given.
  const bool bareProgram = line.has("--mox") || isBareProgramFileName(name);

  const FileMerge merge = mergeSides(readMergeSide(files[0], bareProgram),
                                     readMergeSide(ours, bareProgram),
                                     readMergeSide(files[2], bareProgram), bareProgram);
  // Without bytes there is nothing to write: OURS stays untouched and the lines below are still
  // printed.
  if (merge.bytes) {
    try {
      // Git's own copy of the file, which it puts in place itself: no version of it is kept.
      VersionKeeper noVersions = keepingNoVersions();
      NumberFileWriter writer = NumberFileWriter::open(ours, noVersions, FolderSync::now(), std::nullopt);
      writer.writeBytes(*merge.bytes);
      // Closed inside the try, so that an ErrorCode raised while finishing the file also ends in
      // status 2.
      writer.close();
    } catch (const ErrorCode& failure) {
      std::cerr << "zozizavi-merge: " << shown << ": the merge cannot be written: "
                << escapeControls(failure.what()) << "\n";
      // Leaves before the loop below, so no conflicts are listed for a merge that was not stored.
      return 2;
    }
  }
  for (const std::string& said : merge.lines) {
    std::cerr << "zozizavi-merge: " << shown << ": " << said << "\n";
  }
  // One side changing a cell to 3 and the other to 61 gives 1, although OURS has been written by
  // then, with 3 in that cell.
  return merge.conflicted ? 1 : 0;
}
