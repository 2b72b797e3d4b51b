/*
 * Turns a robot's program into rows of numbers and back. The file readers end in the one loop that
 * takes an open reader, and writing goes through bareProgramText, so a merge result and a saved
 * file have the same layout.
 */
#include "workspace/bare_programs.h"

#include <array>

#include "console/files/number_file_reader.h"
#include "console/saving/number_file_writer.h"
#include "console/saving/number_lines.h"
#include "console/text/ascii_case.h"
#include "workspace/file_names.h"

bool isBareProgramFileName(std::string_view name) {
  return endsWithIgnoringCase(name, BareProgramEnding);
}

void readBareProgram(NumberFileReader& reader, RobotProgram& program) {
  for (int y = 1; y <= ProgramRows; ++y) {
    // An error thrown midway leaves the earlier cells already overwritten, so a caller that
    // catches it must not use program.
    for (int x = 1; x <= ProgramColumns; ++x) program.at(x, y) = reader.readInteger();
  }
}

void writeBareProgram(NumberFileWriter& writer, const RobotProgram& program) {
  writer.writeBytes(bareProgramText(program));
}

std::string bareProgramText(const RobotProgram& program) {
  std::string text;
  for (int y = 1; y <= ProgramRows; ++y) {
    std::array<InstructionCode, ProgramColumns> row{};
    // Grid columns count from 1 and the array from 0: column 16 goes to row[15].
    for (int x = 1; x <= ProgramColumns; ++x) row[x - 1] = program.at(x, y);
    appendNumberLine(text, row);
  }
  return text;
}

RobotProgram readBareProgramFile(NumberFileReader reader) {
  RobotProgram program;
  readBareProgram(reader, program);
  reader.close();
  return program;
}

RobotProgram readBareProgramFile(const std::string& fileName) {
  return readBareProgramFile(NumberFileReader::open(fileName));
}

void writeBareProgramFile(const std::string& fileName, const RobotProgram& program,
                          VersionKeeper& versions) {
  NumberFileWriter writer = NumberFileWriter::open(fileName, versions, FolderSync::now(), std::nullopt);
  writeBareProgram(writer, program);
  writer.close();
}
