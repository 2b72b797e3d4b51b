// Reads the two sides of a comparison and prints what differs.
#include "tools/robot_diff.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "console/files/number_file_reader.h"
#include "console/text/error_code.h"
#include "console/text/escaped_text.h"
#include "console/text/standard_streams.h"
#include "tools/robot_listing.h"
#include "workspace/bare_programs.h"
#include "workspace/robot_records.h"

namespace {

NumberFileReader openSide(const DiffSide& side) {
  if (side.bytes != nullptr) return NumberFileReader::openBytes(side.path, *side.bytes);
  return side.path.empty() ? NumberFileReader::openStandardInput()
                           : NumberFileReader::open(side.path);
}

// The robot of the side, a bare program with hardware 0; nothing after saying why not.
std::optional<Robot> readSide(std::string_view program, const DiffSide& side) {
  try {
    Robot robot;
    if (side.bareProgram) {
      robot.program = readBareProgramFile(openSide(side));
    } else {
      robot = readRobotFile(openSide(side));
    }
    return robot;
  } catch (const ErrorCode& failure) {
    const std::string& name = side.shown.empty() ? failure.file() : side.shown;
    std::fprintf(stderr, "%.*s: error %d (%.*s): %s\n", static_cast<int>(program.size()),
                 program.data(), failure.code(), static_cast<int>(failure.meaning().size()),
                 failure.meaning().data(),
                 escapeControls(name.empty() ? side.path : name).c_str());
    return std::nullopt;
  }
}

}  // namespace

DiffStatus printRobotDifference(std::string_view program, const DiffSide& earlier,
                                const DiffSide& current) {
  // Both sides are read, so that one run names every file that is wrong.
  const std::optional<Robot> then = readSide(program, earlier);
  const std::optional<Robot> now = readSide(program, current);
  if (!then || !now) return DiffTrouble;
  const std::vector<std::string> lines =
      robotDifferenceLines(*then, *now, earlier.bareProgram || current.bareProgram);
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  // Said as every program says a failed write, and trouble, as for diff(1).
  if (standardOutputFailed(program)) return DiffTrouble;
  return lines.empty() ? SameRobots : DifferentRobots;
}
