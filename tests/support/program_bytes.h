// The bytes the export writes for a program: its 144 codes in row order, comma-separated,
// one CR LF line per row. Written out here, apart from the writer, so that tests compare
// the writer's output with the file format rather than with itself.
#pragma once

#include <string>

#include "workspace/workspace.h"

inline std::string bareProgramBytes(const RobotProgram& program) {
  std::string bytes;
  for (int y = 1; y <= ProgramRows; ++y) {
    for (int x = 1; x <= ProgramColumns; ++x) {
      if (x > 1) bytes += ',';
      bytes += std::to_string(program.at(x, y));
    }
    bytes += "\r\n";
  }
  return bytes;
}
