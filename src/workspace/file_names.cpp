/*
 * Builds the workspace's file names from robot numbers, which start at 1.
 */
#include "workspace/file_names.h"

#include "workspace/workspace.h"

std::string workspaceFileName(int robotNumber) {
  return "ZARVDAT" + std::to_string(robotNumber) + std::string(WorkspaceFileEnding);
}

std::vector<std::string> allWorkspaceFileNames() {
  std::vector<std::string> names{MaxFileName};
  // Goes by the capacity because recovery at start needs the names before the robot count is read.
  for (int n = 1; n <= RobotCapacity; ++n) names.push_back(workspaceFileName(n));
  return names;
}
