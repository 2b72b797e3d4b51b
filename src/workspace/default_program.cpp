/*
 * Sets five cells, given as column then row, and leaves the others as RobotProgram initialises
 * them.
 */
#include "workspace/workspace.h"

namespace {
RobotProgram makeDefaultProgram() {
  RobotProgram program;
  program.at(1, 1) = 61;
  program.at(2, 1) = 53;
  program.at(3, 1) = 7;
  program.at(1, 2) = 17;
  program.at(2, 2) = 1;
  return program;
}
}  // namespace

const RobotProgram DefaultProgram = makeDefaultProgram();
