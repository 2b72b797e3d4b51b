// Menu choices 6 and 7: a robot's program alone, as a bare program file (.MOX) laid out
// like the grid, one line of 16 comma-separated codes per row.
#include <array>
#include <optional>
#include <string>

#include "console/number_files.h"
#include "exchange/file_commands.h"
#include "exchange/file_name_prompt.h"
#include "menu/robot_prompt.h"
#include "menu/session.h"
#include "workspace/robot_records.h"
#include "workspace/workspace.h"

// Reads 144 codes row after row, following the items rather than the lines, so a file of
// one code per line imports the same. Nothing after the 144th is read. The robot gets the
// codes and the standard hardware only once all of them are in; a missing, short or bad
// file leaves it as it was.
void importBareProgram(Session& session) {
  const int robotNumber = askRobotNumber(session, "FOR WHICH ROBOT");
  const std::optional<std::string> fileName =
      askFileName(session.console, FileNameHeader, BareProgramExtension);
  if (!fileName) return;

  NumberFileReader reader = NumberFileReader::open(*fileName);
  RobotProgram imported;
  readBareProgram(reader, imported);
  reader.close();
  Robot& robot = session.workspace.robot(robotNumber);
  robot.program = imported;
  robot.hardware = StandardHardware;
}

// Writes the nine rows and no hardware; an existing file of that name is replaced without
// a question, and only once all of it is written.
void exportBareProgram(Session& session) {
  const int robotNumber = askRobotNumber(session, "FOR WHICH ROBOT");
  const std::optional<std::string> fileName =
      askFileName(session.console, ExportFileNameHeader, BareProgramExtension);
  if (!fileName) return;

  const RobotProgram& program = session.workspace.robot(robotNumber).program;
  NumberFileWriter writer = NumberFileWriter::open(*fileName);
  for (int y = 1; y <= ProgramRows; ++y) {
    std::array<InstructionCode, ProgramColumns> row{};
    for (int x = 1; x <= ProgramColumns; ++x) row[x - 1] = program.at(x, y);
    writer.writeLine(row);
  }
  writer.close();
}
