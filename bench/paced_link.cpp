/*
 * Runs the editor in a harness terminal that takes its output at the pace of a serial line, sends
 * it arrow keys and measures how far the screen falls behind. Each combination of settings gets a
 * new folder and a new process, which is first brought to the grid at full speed; the pace is set
 * only then. During the measure a single lambda reads the output and keeps the time of the last
 * change, the byte count and the last cursor cell, from which the figures are made. A wait that
 * runs out, or an editor that ends, throws and gives up the whole series.
 */
#include "paced_link.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "e2e/harness.h"
#include "e2e/process_probe.h"

namespace {

using e2e::EditorProcess;
using e2e::Key;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds Deadline{120000};
// Whole-number division makes this 33 ms, slightly more than 30 keys a second.
constexpr milliseconds HeldKeyEvery{1000 / 30};
// An arrow key reaches the editor as a three-byte escape sequence, so bytes read divided by 3 are
// keys taken.
constexpr std::uint64_t ArrowKeyBytes = 3;

double secondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// Turns the harness's test result into an exception, as no test is running here to report it.
void waitFor(EditorProcess& program, const std::function<bool()>& condition, const std::string& what) {
  const ::testing::AssertionResult shown = program.waitUntil(condition, what, Deadline);
  if (!shown) throw std::runtime_error(shown.message());
}

// The grid cell the blinking cursor cell stands on, where the screen shows exactly one (half
// way through a frame two blink).
std::optional<std::pair<int, int>> cursorCell(const EditorProcess& program) {
  std::optional<std::pair<int, int>> found;
  for (int y = 1; y <= ProgramRows; ++y) {
    for (int x = 1; x <= ProgramColumns; ++x) {
      const e2e::Cell cell = program.cell(gridRow(y), gridDigitColumn(x));
      if (!cell.blink || cell.color != e2e::terminalColor(14)) continue;
      // A second match means a frame still being drawn, and neither cell can be trusted to be the
      // cursor's.
      if (found) return std::nullopt;
      found = std::make_pair(x, y);
    }
  }
  return found;
}

// The counter covers the process's whole life, so a caller takes a reading beforehand and
// subtracts it.
std::uint64_t bytesRead(const EditorProcess& program) {
  const std::optional<IoCounters> io = readIoCounters(program.pid());
  if (!io) throw std::runtime_error("cannot read the editor's counters");
  return io->readBytes;
}

// The editor in a folder of its own (an editor locks its folder), at the grid of robot 1 on
// cell (1, 1); with robot 1 randomized first (choice 10) where asked.
std::unique_ptr<EditorProcess> openGrid(const Fixture& fixture, bool randomized, int session) {
  // Session must be new for each call: copying onto files that already exist is an error.
  const std::filesystem::path folder = fixture.root / ("paced-" + std::to_string(session));
  std::filesystem::copy(fixture.folder, folder);
  auto program = std::make_unique<EditorProcess>(
      ZOZIZAVI_BINARY, std::vector<std::string>{}, folder,
      fixture.root / ("paced-" + std::to_string(session) + "-stderr.txt"),
      e2e::Environment{"TERM=xterm-256color"});
  EditorProcess& p = *program;
  waitFor(p, [&] { return e2e::screenRow(p, e2e::ChoiceRow) == "CHOICE?"; }, "the menu");
  if (randomized) {
    p.typeLine("10");
    waitFor(p, [&] { return p.row(e2e::ChoiceRow + 1).starts_with("WHICH ROBOT?"); }, "the robot prompt");
    p.typeLine("1");
    // Asks for both rows, so that a screen still showing the answered robot prompt does not pass
    // for the menu.
    waitFor(p, [&] { return p.row(e2e::ChoiceRow + 1).empty() && p.row(e2e::ChoiceRow) == "CHOICE?"; },
            "the menu again");
  }
  p.typeLine("4");
  waitFor(p, [&] { return p.row(18) == "CHOICE?"; }, "the edit mode prompt");
  p.typeLine("1");
  waitFor(p, [&] { return p.row(19) == "FOR WHICH ROBOT?"; }, "the robot prompt");
  p.typeLine("1");
  // The cursor on (1, 1) shows that the grid is ready, and it is the cell from which measureOne
  // counts its moves.
  waitFor(p, [&] { return cursorCell(p) == std::make_pair(1, 1); }, "the grid");
  return program;
}

// Grid moves along row 1, Right to the last column and back, as a key held or pressed again.
std::vector<Key> gridMoves(int count, int& x) {
  // x is the starting column on entry and the final one on return. The direction turns before a
  // step would leave the row, so each key moves the cursor: with 16 columns, 20 keys from column 1
  // are 15 to the right and 5 back, ending on 11.
  std::vector<Key> keys;
  int direction = 1;
  while (static_cast<int>(keys.size()) < count) {
    if (x + direction < 1 || x + direction > ProgramColumns) direction = -direction;
    x += direction;
    keys.push_back(direction > 0 ? Key::Right : Key::Left);
  }
  return keys;
}

PacedLinkFigures measureOne(const Fixture& fixture, bool randomized, int baud, bool flowControl,
                            bool burst, int keyCount, int session) {
  std::unique_ptr<EditorProcess> program = openGrid(fixture, randomized, session);
  EditorProcess& p = *program;
  PacedLinkFigures figures;
  figures.robot = randomized ? "a randomized robot 1" : "the fixture's robot 1";
  figures.baud = baud;
  figures.flowControl = flowControl;
  figures.burst = burst;
  figures.keys = keyCount;
  int finalX = 1;
  const std::vector<Key> keys = gridMoves(keyCount, finalX);

  p.setPacedLink(baud, flowControl);
  // Readings taken after the menus, so that the keys and output of getting to the grid do not
  // count.
  const std::uint64_t readBefore = bytesRead(p);
  const std::uint64_t bytesBefore = p.outputBytes();
  std::optional<std::pair<int, int>> shownCell = cursorCell(p);
  Clock::time_point lastChange = Clock::now();
  std::uint64_t carried = p.outputBytes();
  // Any new output moves lastChange, but a frame counts only when exactly one cursor cell is seen
  // and it differs from the last. An editor that skips from column 1 to 3 and then shows 4 has
  // shown two frames for three keys.
  auto look = [&](milliseconds wait) {
    if (p.readOutput(wait) < 0) throw std::runtime_error("the editor ended");
    if (p.outputBytes() != carried) {
      carried = p.outputBytes();
      lastChange = Clock::now();
    }
    const std::optional<std::pair<int, int>> cell = cursorCell(p);
    if (cell && cell != shownCell) {
      ++figures.framesShown;
      shownCell = cell;
    }
  };

  const Clock::time_point start = Clock::now();
  if (burst) {
    for (const Key key : keys) p.press(key);
  } else {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      // Due times are counted from the start, not from the key before, so that small delays do not
      // add up: key 30 is due at 990 ms. The time until then goes into reading output.
      const Clock::time_point due = start + HeldKeyEvery * static_cast<int>(i);
      while (Clock::now() < due) look(milliseconds(1));
      p.press(keys[i]);
    }
  }
  const Clock::time_point lastKey = Clock::now();
  // Done once the editor has taken every key, waits for the next with nothing on the line,
  // and the screen has not changed for a while.
  for (;;) {
    look(milliseconds(1));
    if (Clock::now() - lastKey > Deadline) throw std::runtime_error("the paced editor did not settle");
    // All four are needed: an editor may wait for input while its last output is still on the
    // line, or before the keys have reached it. For 87 keys it must have read 261 bytes.
    const bool idle = p.pendingKeyBytes() == 0 && p.bytesOnTheLine() == 0 &&
                      bytesRead(p) >= readBefore + ArrowKeyBytes * keys.size() &&
                      waitsForInput(p.pid());
    if (idle && Clock::now() - lastChange > milliseconds(200)) break;
  }
  // The quiet 200 ms are not part of the lag, which ends at the last change. When that came before
  // the last key, the difference is negative and becomes 0.
  figures.lagSeconds = std::max(0.0, secondsBetween(lastKey, lastChange));
  const std::uint64_t taken = (bytesRead(p) - readBefore) / ArrowKeyBytes;
  // The minimum keeps the unsigned subtraction from wrapping if more was read than the keys sent.
  figures.keysLost = static_cast<int>(keys.size() - std::min<std::uint64_t>(taken, keys.size()));
  // A key can be read and still not move the cursor. A wrong final cell counts as one lost key,
  // however far off it is.
  if (figures.keysLost == 0 && shownCell != std::make_pair(finalX, 1)) figures.keysLost = 1;
  figures.bytesPerKey = static_cast<double>(p.outputBytes() - bytesBefore) / keyCount;
  p.setPacedLink(0);
  return figures;
}

}  // namespace

std::vector<PacedLinkFigures> measurePacedLink(const Fixture& fixture, bool quick) {
  std::vector<PacedLinkFigures> figures;
  // printPacedLink judges the lag only for runs of 87 keys, so this number must match the one
  // there; a quick run gets no lag target.
  const int keys = quick ? 20 : 87;
  int session = 0;
  for (const bool flowControl : {true, false}) {
    for (const bool randomized : {false, true}) {
      for (const int baud : {9600, 2400}) {
        // Leaves a quick run with 4 measures, two robots by two ways of sending keys, out of the
        // full 16.
        if (quick && (baud != 9600 || !flowControl)) continue;
        for (const bool burst : {false, true}) {
          figures.push_back(measureOne(fixture, randomized, baud, flowControl, burst, keys, ++session));
        }
      }
    }
  }
  return figures;
}

void printPacedLink(const std::vector<PacedLinkFigures>& figures) {
  std::printf("\nthe editor on a paced serial line (ten bits a byte), grid moves along a row; with flow "
              "control the editor's writes wait while the line is busy, without it the backlog waits "
              "out of the editor's sight:\n");
  std::printf("  %-21s %5s %-5s %-17s %5s %11s %7s %9s %9s\n", "robot", "baud", "flow", "keys",
              "count", "lag after", "frames", "keys lost", "bytes/key");
  for (const PacedLinkFigures& f : figures) {
    std::printf("  %-21s %5d %-5s %-17s %5d %9.2f s %7d %9d %9.1f\n", f.robot.c_str(), f.baud,
                f.flowControl ? "yes" : "no", f.burst ? "in one burst" : "held, 30 a second",
                f.keys, f.lagSeconds, f.framesShown, f.keysLost, f.bytesPerKey);
  }
  for (const PacedLinkFigures& f : figures) {
    // Finds the runs by the text measureOne puts in robot, so the two strings must stay the same.
    // In a full run four qualify: two speeds, each with and without flow control.
    if (!f.burst && f.robot == "a randomized robot 1" && f.keys == 87) {
      const double limit = f.baud == 9600 ? 0.35 : 1.2;
      std::printf("  lag after the last of %d held keys, %d baud, %s, %s flow control: %.2f s, target "
                  "at most %.2f s: %s\n",
                  f.keys, f.baud, f.robot.c_str(), f.flowControl ? "with" : "without", f.lagSeconds,
                  limit, f.lagSeconds <= limit ? "met" : "NOT MET");
    }
  }
  int lost = 0;
  for (const PacedLinkFigures& f : figures) lost += f.keysLost;
  std::printf("  keys lost in all: %d, target 0: %s\n", lost, lost == 0 ? "met" : "NOT MET");
}
