#include "editor/program_view.h"

#include "console/terminal/console.h"
#include "workspace/workspace.h"

void drawProgramView(Console& console, int robotNumber, const RobotProgram& program) {
  console.clearScreen();
  console.printText("PROGRAM OF ROBOT #", Then::Stay);
  console.printNumber(robotNumber, Then::NewLine);
  console.printText("", Then::NewLine);
  // Column after column: a code of four or more digits is partly covered by the next
  // column's number, which starts four columns further on.
  for (int x = 1; x <= ProgramColumns; ++x) {
    for (int y = 1; y <= ProgramRows; ++y) {
      console.locate(2 * y, 4 * x);
      console.printNumber(static_cast<int>(program.at(x, y)), Then::NewLine);
    }
  }
}
