// The bytes of the program's files as tests expect them: the export of a program (its 144
// codes in row order, comma-separated, one CR LF line per row) and a robot file of one
// value. Written out here, apart from the writers, so that tests compare the writers' output
// with the file format rather than with itself.
#pragma once

#include <string>
#include <string_view>

#include "workspace/workspace.h"

// The export of a program.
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

// A robot file whose 149 lines all hold value, each ended with CR LF as the program writes.
inline std::string robotFile(std::string_view value) {
  std::string text;
  for (int line = 0; line < 149; ++line) text += std::string(value) + "\r\n";
  return text;
}
