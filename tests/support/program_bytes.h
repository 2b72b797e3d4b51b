// The bytes of the program's files as tests expect them: the export of a program (its 144
// codes in row order, comma-separated, one CR LF line per row) and a robot file of one
// value. Written out here, apart from the writers, so that tests compare the writers' output
// with the file format rather than with itself.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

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

// The default robot with the items given (item number from 1, value): item (x - 1) * 9 + y
// is cell (x, y); 145 to 149 are explosives, chassis type, weapon type, heat sinks, armor.
inline std::string robotWith(const std::map<int, int>& changes, const std::string& lineEnd = "\r\n") {
  std::vector<int> values(149, 0);
  for (const auto& [item, value] : std::map<int, int>{
           {1, 61}, {2, 17}, {10, 53}, {11, 1}, {19, 7}, {145, 2}, {146, 1}, {147, 3}, {148, 3},
           {149, 100}}) {
    values[item - 1] = value;
  }
  for (const auto& [item, value] : changes) values[item - 1] = value;
  std::string text;
  for (const int value : values) text += std::to_string(value) + lineEnd;
  return text;
}
