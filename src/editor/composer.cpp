// The composer's menus and the codes they lead to, as one table walked by one loop.
#include "editor/composer.h"

#include <array>
#include <cmath>
#include <iterator>
#include <string>
#include <string_view>

#include "codes/code_table.h"
#include "console/terminal/console.h"
#include "console/terminal/key_panel.h"
#include "console/terminal/moxsubs.h"
#include "session/session.h"

namespace {

// What a menu does to screen row 24 after drawing its line on row 23.
enum class Row24 { Untouched, SecondLine, Cleared };

// Menus are named by their place in the table below; Done ends the walk.
enum MenuId {
  Done = -1,
  GroupMenu,
  CommandsMenu,
  MoveMenu,
  DirectionMenu,
  IfKindMenu,
  StatusMenu,
  EnemyMenu,
  FriendMenu,
  ObstacleMenu,
  BranchMenu,
  MiscellaneousMenu,
  ConnectorDirectionMenu,
  GotoColumnMenu,
  GotoRowMenu,
};

// One accepted answer: what it adds to the code and which menu follows. The only step
// of a typed menu adds its number times `add` instead.
struct Step {
  int add;
  MenuId next;
};

struct ComposerMenu {
  // The heading of the menu's key panel.
  std::string_view name;
  std::string_view line;
  // The line is printed padded with blanks to this width.
  int width;
  Then lineEnd;
  Row24 row24;
  // 0: answered by one digit key from 1 to `highest`. Otherwise the number is typed at
  // this column of row 23 and must lie from 1 to `highest`.
  int entryColumn;
  int highest;
  std::array<Step, 9> steps;
};

constexpr std::string_view CommandsSecondLine = "7-OVERBURN ON  8-OVERBURN OFF  9-TOGLE OVERBURN";
constexpr int Row24ClearWidth = 74;

using enum Instruction;

constexpr ComposerMenu Menus[] = {
    {"GROUP", " 1-COMMANDS  2-IF STATEMENTS  3-MISCELLANEOUS", 75, Then::NewLine,
     Row24::Untouched, 0, 3, {{{0, CommandsMenu}, {0, IfKindMenu}, {0, MiscellaneousMenu}}}},
    // Each command then asks for the direction; MOVE first for its kind.
    {"COMMAND", "1-ATTACK  2-MOVE  3-L.TURN  4-R.TURN  5-RANDOM TURN  6-RANDOM SPIN", 74,
     Then::NewLine, Row24::SecondLine, 0, 9,
     {{{firstCode(Attack), DirectionMenu}, {0, MoveMenu}, {firstCode(TurnLeft), DirectionMenu},
       {firstCode(TurnRight), DirectionMenu}, {firstCode(RandomTurn), DirectionMenu},
       {firstCode(RandomSpin), DirectionMenu}, {firstCode(OverburnOn), DirectionMenu},
       {firstCode(OverburnOff), DirectionMenu}, {firstCode(ToggleOverburn), DirectionMenu}}}},
    {"MOVE", "1-MOVE  2-SIDESLIP 'L'  3-SIDESLIP 'R'", 74, Then::NewLine, Row24::Cleared, 0, 3,
     {{{firstCode(Move), DirectionMenu}, {firstCode(SideslipLeft), DirectionMenu},
       {firstCode(SideslipRight), DirectionMenu}}}},
    // Up, right, down, left follow each other within a command family.
    {"DIRECTION", "PROGRAM CURSOR DESTINATION:  1-UP  2-RIGHT  3-DOWN  4-LEFT", 74,
     Then::NewLine, Row24::Cleared, 0, 4, {{{0, Done}, {1, Done}, {2, Done}, {3, Done}}}},
    {"IF KIND", "1-STATUS  2-ENEMY  3-FRIEND  4-OBSTACLE", 74, Then::NewLine, Row24::Untouched,
     0, 4, {{{0, StatusMenu}, {0, EnemyMenu}, {0, FriendMenu}, {0, ObstacleMenu}}}},
    {"STATUS", "1-OVERBURN  2-ARMOR<=5%  3-ARMOR<=10%  4-ARMOR<=25%  5-ARMOR<=50%", 73,
     Then::NewLine, Row24::Untouched, 0, 5,
     {{{firstCode(IfOverburnOn), BranchMenu}, {firstCode(IfArmorAt5), BranchMenu},
       {firstCode(IfArmorAt10), BranchMenu}, {firstCode(IfArmorAt25), BranchMenu},
       {firstCode(IfArmorAt50), BranchMenu}}}},
    {"ENEMY", "1-ENEMY HERE  2-ENEMY THERE'F'  3-ENEMY THERE'L'  4-ENEMY THERE'R'", 73,
     Then::NewLine, Row24::Untouched, 0, 4,
     {{{firstCode(IfEnemyHere), BranchMenu}, {firstCode(IfEnemyThereFront), BranchMenu},
       {firstCode(IfEnemyThereLeft), BranchMenu}, {firstCode(IfEnemyThereRight), BranchMenu}}}},
    {"FRIEND", "FR.=FRIEND  1-FR.HERE  2-FR.THERE'F'  3-FR.THERE'L'  4-FR.THERE'R'", 73,
     Then::NewLine, Row24::Untouched, 0, 4,
     {{{firstCode(IfFriendHere), BranchMenu}, {firstCode(IfFriendThereFront), BranchMenu},
       {firstCode(IfFriendThereLeft), BranchMenu},
       {firstCode(IfFriendThereRight), BranchMenu}}}},
    {"OBSTACLE", "1-OBSTACLE 'F'  2-OBSTACLE 'L'  3-OBSTACLE 'R'", 73, Then::NewLine,
     Row24::Untouched, 0, 3,
     {{{firstCode(IfObstacleFront), BranchMenu}, {firstCode(IfObstacleLeft), BranchMenu},
       {firstCode(IfObstacleRight), BranchMenu}}}},
    // The even code of an IF pair sends yes to the right.
    {"BRANCH", "1-YES=RIGHT, NO=DOWN    2-YES=DOWN, NO=RIGHT", 74, Then::NewLine,
     Row24::Untouched, 0, 2, {{{0, Done}, {1, Done}}}},
    // A jump starts from its base and adds its target's column and row.
    {"MISCELLANEOUS", "1-DESTRUCT  2-CONNECTOR  3-RANDOM (R/D)  4-BLANK  5-GOTO X,Y", 74,
     Then::NewLine, Row24::Untouched, 0, 5,
     {{{firstCode(Destruct), Done}, {firstCode(Connector), ConnectorDirectionMenu},
       {firstCode(RandomRightOrDown), Done}, {firstCode(Blank), Done},
       {JumpBase, GotoColumnMenu}}}},
    // One blank shorter than the commands' direction line, and it leaves row 24 alone.
    {"CONNECTOR", "PROGRAM CURSOR DESTINATION:  1-UP  2-RIGHT  3-DOWN  4-LEFT", 73,
     Then::NewLine, Row24::Untouched, 0, 4, {{{0, Done}, {1, Done}, {2, Done}, {3, Done}}}},
    {"GOTO COLUMN", "PROGRAM CURSOR DESTINATION 'X' (1 TO 16):", 74, Then::NewLine,
     Row24::Untouched, 42, ProgramColumns, {{{JumpColumnWeight, GotoRowMenu}}}},
    {"GOTO ROW", "PROGRAM CURSOR DESTINATION 'Y' (1 TO 9):", 73, Then::NewLine,
     Row24::Untouched, 41, ProgramRows, {{{1, Done}}}},
};
// One row of the table for each menu the walk can reach.
static_assert(std::size(Menus) == GotoRowMenu + 1);

// The keys a menu takes, from its range: one digit key, or a number typed at the entry.
KeyPanel menuKeyPanel(MenuId id) {
  const ComposerMenu& menu = Menus[id];
  const std::string range = "1-" + std::to_string(menu.highest);
  KeyPanel panel{"COMPOSER: " + std::string(menu.name), {}};
  if (menu.entryColumn == 0) {
    panel.lines.push_back({range, "pick on row 23"});
    panel.lines.push_back({"", "No other key: pick one."});
  } else {
    panel.lines.push_back({range + " Enter", id == GotoColumnMenu ? "the column" : "the row"});
  }
  return panel;
}

void drawMenu(Console& console, const ComposerMenu& menu) {
  std::string line(menu.line);
  line.resize(static_cast<std::size_t>(menu.width), ' ');
  console.locate(23, 1);
  console.printText(line, menu.lineEnd);
  if (menu.row24 == Row24::SecondLine) {
    console.locate(24, 1);
    console.printText(CommandsSecondLine, Then::Stay);
  } else if (menu.row24 == Row24::Cleared) {
    console.locate(24, 1);
    console.printText(std::string(Row24ClearWidth, ' '), Then::Stay);
  }
}

// Keys outside the menu's range are dropped without a sign; the menu stays as it is.
int askDigit(Console& console, int highest) {
  for (;;) {
    const int digit = readDigitKey(console);
    if (digit >= 1 && digit <= highest) return digit;
  }
}

// The menu line is drawn again before every try, as the entry may have spoilt it.
float askTypedNumber(Console& console, const ComposerMenu& menu) {
  for (;;) {
    drawMenu(console, menu);
    console.locate(23, menu.entryColumn);
    const float answer = console.inputNumber("");
    if (answer >= 1 && answer <= static_cast<float>(menu.highest)) return answer;
  }
}

}  // namespace

InstructionCode composeInstruction(Session& session, int robotNumber, int x, int y) {
  Console& console = session.console;
  // A typed jump target may have a fraction, so the code is summed as a real number.
  double code = 0;
  for (MenuId id = GroupMenu; id != Done;) {
    const ComposerMenu& menu = Menus[id];
    console.showKeys(menuKeyPanel(id));
    if (menu.entryColumn == 0) {
      drawMenu(console, menu);
      const Step& step = menu.steps[static_cast<std::size_t>(askDigit(console, menu.highest) - 1)];
      code += step.add;
      id = step.next;
    } else {
      const Step& step = menu.steps[0];
      code += step.add * static_cast<double>(askTypedNumber(console, menu));
      id = step.next;
    }
  }
  // The nearest whole number; exactly halfway goes to the even one, as in the data files.
  const auto stored = static_cast<InstructionCode>(std::nearbyint(code));
  session.workspace.robot(robotNumber).program.at(x, y) = stored;
  return stored;
}
