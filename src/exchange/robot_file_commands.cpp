// Menu choices 2 and 3: one robot's program and hardware to and from a robot program file
// (.ZRV), which holds the same record as a workspace file.
#include <optional>
#include <string>

#include "exchange/file_commands.h"
#include "exchange/file_name_prompt.h"
#include "session/robot_prompt.h"
#include "session/session.h"
#include "workspace/robot_records.h"

// The record is read into a copy and the robot changes only once all 149 values are in,
// so a missing, short or bad file leaves the robot as it was.
void loadRobotProgram(Session& session) {
  const int robotNumber = askRobotNumber(session, "FOR WHICH ROBOT");
  const std::optional<std::string> fileName =
      askFileName(session.console, FileNameHeader, RobotProgramExtension);
  if (!fileName) return;

  session.workspace.robot(robotNumber) = readRobotFile(*fileName);
}

// An existing file of that name is replaced without a question; the writer puts the new
// file in place only when all of it is written.
void saveRobotProgram(Session& session) {
  const int robotNumber = askRobotNumber(session, "FOR WHICH ROBOT");
  const std::optional<std::string> fileName =
      askFileName(session.console, FileNameHeader, RobotProgramExtension);
  if (!fileName) return;

  writeRobotFile(*fileName, session.workspace.robot(robotNumber), session.versions);
}
