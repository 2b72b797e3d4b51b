// Makes a new workspace in the current folder: a max file for six robots and six robot
// files, each with the default program and the standard hardware. Existing files are
// never overwritten.
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/error_code.h"
#include "console/number_files.h"
#include "workspace/robot_records.h"

int main(int argc, char** argv) {
  if (argc > 1) {
    const std::string_view argument = argv[1];
    const bool help = argc == 2 && (argument == "--help" || argument == "-h");
    (help ? std::cout : std::cerr)
        << "usage: zozizavi-init\n"
           "Makes ZRVMAX.DAT and ZARVDAT1.DAT to ZARVDAT6.DAT in the current folder.\n";
    return help ? 0 : 2;
  }

  std::vector<std::string> names{MaxFileName};
  for (int n = 1; n <= RobotCapacity; ++n) names.push_back(workspaceFileName(n));
  // The files made so far, removed again when one fails: half a workspace would only
  // fail at start, and would keep a second try from making a whole one.
  std::vector<std::string> made;
  try {
    // A folder that cannot be read fails here, before anything is written.
    for (const std::string& name : names) {
      std::error_code ignored;
      if (std::filesystem::exists(resolveFileName(name), ignored)) {
        std::cerr << "zozizavi-init: " << resolveFileName(name)
                  << " exists already; nothing was written\n";
        return 1;
      }
    }
    NumberFileWriter maxFile = NumberFileWriter::open(MaxFileName);
    maxFile.writeLine({static_cast<std::int16_t>(RobotCapacity)});
    maxFile.close();
    made.push_back(MaxFileName);
    const Robot robot{DefaultProgram, StandardHardware};
    for (int n = 1; n <= RobotCapacity; ++n) {
      NumberFileWriter writer = NumberFileWriter::open(workspaceFileName(n));
      writeRobotRecord(writer, robot);
      writer.close();
      made.push_back(workspaceFileName(n));
    }
  } catch (const ErrorCode& failure) {
    for (const std::string& name : made) {
      std::error_code ignored;
      std::filesystem::remove(name, ignored);
    }
    std::cerr << "zozizavi-init: error " << failure.code() << " ("
              << errorMeaning(failure.code()) << ")"
              << (failure.file().empty() ? "" : ": " + failure.file()) << "\n";
    return 1;
  }
  std::cout << "zozizavi-init: made a workspace of " << RobotCapacity << " robots\n";
  return 0;
}
