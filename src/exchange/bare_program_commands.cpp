// Menu choices 6 and 7: a robot's program alone, as a bare program file (.MOX) laid out
// like the grid, one line of 16 comma-separated codes per row.
#include <optional>
#include <string>

#include "exchange/file_commands.h"
#include "exchange/file_name_prompt.h"
#include "session/robot_prompt.h"
#include "session/session.h"
#include "workspace/bare_programs.h"
#include "workspace/workspace.h"

// The robot gets the 144 codes and the standard hardware only once all of them are in; a
// missing, short or bad file leaves it as it was.
void importBareProgram(Session& session) {
  const int robotNumber = askRobotNumber(session, "FOR WHICH ROBOT");
  const std::optional<std::string> fileName =
      askFileName(session.console, FileNameHeader, BareProgramExtension);
  if (!fileName) return;

  const RobotProgram imported = readBareProgramFile(*fileName);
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

  writeBareProgramFile(*fileName, session.workspace.robot(robotNumber).program, session.versions);
}
