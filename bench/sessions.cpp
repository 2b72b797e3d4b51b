#include "sessions.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "e2e/harness.h"
#include "screen_cost.h"

namespace {

using e2e::Cell;
using e2e::ChoiceRow;
using e2e::EditorProcess;
using e2e::Key;
using e2e::screenRow;
using e2e::terminalColor;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Generous, so that a sanitized build on a busy machine still gets through.
constexpr milliseconds KeyDeadline{20000};
constexpr milliseconds StartDeadline{20000};
constexpr milliseconds StormDeadline{120000};
// Bytes a terminal sends for an arrow key (CSI or SS3 and the letter).
constexpr std::uint64_t ArrowKeyBytes = 3;
constexpr e2e::WindowSize KeyPanelWindow{40, 120};
constexpr int KeyPanelColumn = 83;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool isEditor(Subject subject) {
  return subject == Subject::Editor || subject == Subject::EditorWithKeyPanel ||
         subject == Subject::EditorOnXterm || subject == Subject::EditorOnVt100;
}

// Grid moves only: the editor in another window or under another terminal type.
bool movesOnly(Subject subject) {
  return subject == Subject::EditorWithKeyPanel || subject == Subject::EditorOnXterm ||
         subject == Subject::EditorOnVt100;
}

std::unique_ptr<EditorProcess> startProgram(Subject subject, const Fixture& fixture) {
  const e2e::WindowSize size =
      subject == Subject::EditorWithKeyPanel ? KeyPanelWindow : e2e::WindowSize{};
  const bool second = subject == Subject::EditorWithKeyPanel;
  const bool third = subject == Subject::EditorOnXterm;
  const bool fourth = subject == Subject::EditorOnVt100;
  const std::filesystem::path& folder = second  ? fixture.secondFolder
                                        : third ? fixture.thirdFolder
                                        : fourth ? fixture.fourthFolder
                                                 : fixture.folder;
  const std::string log = second  ? "second-stderr.txt"
                          : third ? "third-stderr.txt"
                          : fourth ? "fourth-stderr.txt"
                                   : "stderr.txt";
  const e2e::Environment environment = third    ? e2e::Environment{"TERM=xterm"}
                                       : fourth ? e2e::Environment{"TERM=vt100"}
                                                : e2e::Environment{"TERM=xterm-256color"};
  return std::make_unique<EditorProcess>(subjectBinary(subject), std::vector<std::string>{},
                                         folder, fixture.root / log, environment, size);
}

[[noreturn]] void fail(const EditorProcess& program, const std::string& what) {
  throw std::runtime_error(what + "\nscreen:\n" + program.screenText() +
                           "stderr:\n" + program.stderrText());
}

// A program under measurement, and what it writes to other places than the terminal (a
// sanitized build writes a few bytes), learned while it is surely idle.
struct Watched {
  EditorProcess& program;
  std::uint64_t otherWrites = 0;
};

// The program waits for input again: it has read at least readAtLeast bytes, everything
// it wrote to the terminal has been read here, and it sleeps in a wait for input, before
// and after which its counters are the same (a sleep inside a write would pass otherwise).
bool waitsAgain(const Watched& watched, std::uint64_t readAtLeast) {
  const EditorProcess& program = watched.program;
  if (program.pendingKeyBytes() != 0) return false;
  const std::optional<IoCounters> before = readIoCounters(program.pid());
  if (!before || before->readBytes < readAtLeast ||
      before->writtenBytes != program.outputBytes() + watched.otherWrites) {
    return false;
  }
  if (!waitsForInput(program.pid())) return false;
  const std::optional<IoCounters> after = readIoCounters(program.pid());
  return after && after->readBytes == before->readBytes &&
         after->writtenBytes == before->writtenBytes;
}

// Once the first screen is up: the program counts as idle when it has waited for input
// with unchanged counters and sent nothing for a while.
void learnOtherWrites(Watched& watched) {
  constexpr milliseconds Calm{50};
  EditorProcess& program = watched.program;
  const Clock::time_point start = Clock::now();
  Clock::time_point calmSince = start;
  std::optional<IoCounters> last;
  while (Clock::now() - calmSince < Calm) {
    if (Clock::now() - start > StartDeadline) fail(program, "the program did not come to rest");
    const int got = program.readOutput(milliseconds(5));
    if (got < 0) fail(program, "the program ended");
    const std::optional<IoCounters> now = readIoCounters(program.pid());
    const bool same = now && last && now->readBytes == last->readBytes &&
                      now->writtenBytes == last->writtenBytes;
    if (got > 0 || !same || !waitsForInput(program.pid())) calmSince = Clock::now();
    last = now;
  }
  watched.otherWrites = last->writtenBytes - program.outputBytes();
}

struct Settled {
  bool showedEffect = false;
  double shownMs = 0;    // until the screen showed the effect
  double settledMs = 0;  // until the program waited again with all its output read
};

// Reads the program's output until it waits for input again after taking keyBytes more
// bytes of input than readBefore, and notes when the screen first met shown.
Settled settle(const Watched& watched, Clock::time_point start, std::uint64_t readBefore,
               std::uint64_t keyBytes, const std::function<bool()>& shown,
               milliseconds deadline) {
  EditorProcess& program = watched.program;
  Settled result;
  std::optional<Clock::time_point> shownAt;
  for (;;) {
    if (!shownAt && shown()) {
      shownAt = Clock::now();
      result.shownMs = std::chrono::duration<double, std::milli>(*shownAt - start).count();
    }
    if (waitsAgain(watched, readBefore + keyBytes)) {
      result.settledMs = millisecondsSince(start);
      result.showedEffect = shownAt.has_value() || shown();
      if (!shownAt) result.shownMs = result.settledMs;
      return result;
    }
    if (Clock::now() - start > deadline) {
      const std::optional<IoCounters> io = readIoCounters(program.pid());
      const char state = processState(program.pid());
      fail(program, "the program did not settle: it read " +
                        std::to_string(io ? io->readBytes : 0) + " bytes (" +
                        std::to_string(readBefore + keyBytes) + " expected), wrote " +
                        std::to_string(io ? io->writtenBytes : 0) + " (" +
                        std::to_string(program.outputBytes()) + " arrived), state " +
                        (state != 0 ? std::string(1, state) : std::string("gone")));
    }
    // Just after the screen is complete the program is about to wait again: look often.
    const bool lookOften = shownAt && Clock::now() - *shownAt < milliseconds(2);
    if (program.readOutput(milliseconds(lookOften ? 0 : 1)) < 0) {
      fail(program, "the program ended");
    }
  }
}

std::uint64_t bytesReadByProgram(const EditorProcess& program) {
  const std::optional<IoCounters> io = readIoCounters(program.pid());
  if (!io) fail(program, "cannot read the program's counters");
  return io->readBytes;
}

void waitFor(EditorProcess& program, const std::function<bool()>& condition,
             const std::string& what) {
  const ::testing::AssertionResult shown = program.waitUntil(condition, what, StartDeadline);
  if (!shown) throw std::runtime_error(shown.message());
}

void typeAnswer(EditorProcess& program, const std::string& answer, int row,
                const std::string& nextPrompt) {
  program.typeLine(answer);
  waitFor(program, [&] { return program.row(row) == nextPrompt; },
          "\"" + nextPrompt + "\" on row " + std::to_string(row));
}

// Blinking yellow; on a terminal without colours blinking and bold (bright).
bool cursorCellOn(const EditorProcess& program, int x, int y) {
  const Cell cell = program.cell(gridRow(y), gridDigitColumn(x));
  return cell.blink && (cell.color == terminalColor(14) || cell.color == terminalColor(15));
}

bool plainCellOn(const EditorProcess& program, int x, int y) {
  const Cell cell = program.cell(gridRow(y), gridDigitColumn(x));
  return !cell.blink && cell.color == terminalColor(15);
}

bool gridShows(const EditorProcess& program, const Fixture& fixture, int x, int y) {
  return cursorCellOn(program, x, y) &&
         screenRow(program, DescriptionRow) == descriptionRowText(fixture, x, y);
}

std::vector<std::string> gridRows(const EditorProcess& program) {
  std::vector<std::string> rows;
  for (int row = 1; row <= DescriptionRow; ++row) rows.push_back(program.row(row));
  return rows;
}

struct Move {
  Key key;
  int x;
  int y;
};

// count moves along one axis, each of which moves: to one edge of the grid and back.
std::vector<Move> zigzag(int count, bool horizontal, int& x, int& y) {
  std::vector<Move> moves;
  int& along = horizontal ? x : y;
  const int last = horizontal ? ProgramColumns : ProgramRows;
  int direction = along < last ? 1 : -1;
  while (static_cast<int>(moves.size()) < count) {
    if (along + direction < 1 || along + direction > last) direction = -direction;
    along += direction;
    const Key key = horizontal ? (direction > 0 ? Key::Right : Key::Left)
                               : (direction > 0 ? Key::Down : Key::Up);
    moves.push_back(Move{key, x, y});
  }
  return moves;
}

// What one settled key cost, set against the screen before it (before becomes the screen
// after it).
KeyRecord recordKey(const EditorProcess& program, std::uint64_t bytesBefore,
                    const Settled& settled, ScreenSnapshot& before) {
  ScreenSnapshot after = takeSnapshot(program);
  after.colors = before.colors;
  KeyRecord record;
  record.bytes = program.outputBytes() - bytesBefore;
  record.ms = settled.shownMs;
  record.showedEffect = settled.showedEffect;
  record.minimumBytes = minimumUpdateBytes(before, after);
  before = std::move(after);
  return record;
}

// One grid move from (fromX, fromY), measured; before is the screen before it, and
// becomes the screen after it.
KeyRecord runMove(const Watched& watched, const Fixture& fixture, const Move& move, int fromX,
                  int fromY, ScreenSnapshot& before) {
  EditorProcess& program = watched.program;
  const std::uint64_t bytesBefore = program.outputBytes();
  const std::uint64_t readBefore = bytesReadByProgram(program);
  const Clock::time_point start = Clock::now();
  program.press(move.key);
  const Settled settled = settle(
      watched, start, readBefore, ArrowKeyBytes,
      [&] {
        return plainCellOn(program, fromX, fromY) && gridShows(program, fixture, move.x, move.y);
      },
      KeyDeadline);
  return recordKey(program, bytesBefore, settled, before);
}

bool rowsShow(const EditorProcess& program, const std::vector<std::string>& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (program.row(static_cast<int>(i) + 1) != rows[i]) return false;
  }
  return true;
}

// One resize and back, for the size of a whole redraw; then the storm: the window changes
// size again and again while the output is read as a terminal would, ending at 80 x 25.
ResizeFigures runResizes(Watched& watched, int x, int y, int resizes) {
  EditorProcess& program = watched.program;
  const std::vector<std::string> rows = gridRows(program);
  auto shown = [&] { return cursorCellOn(program, x, y) && rowsShow(program, rows); };
  ResizeFigures figures;

  std::uint64_t bytesBefore = program.outputBytes();
  Clock::time_point start = Clock::now();
  program.resize(26, 81);
  settle(watched, start, bytesReadByProgram(program), 0, shown, StormDeadline);
  figures.oneResizeBytes = program.outputBytes() - bytesBefore;
  program.resize(25, 80);
  settle(watched, Clock::now(), bytesReadByProgram(program), 0, shown, StormDeadline);

  bytesBefore = program.outputBytes();
  const std::uint64_t readBefore = bytesReadByProgram(program);
  start = Clock::now();
  for (int i = 1; i <= resizes; ++i) {
    // A drag over sizes from 80 x 25 to 99 x 29 and back to 80 x 25 at the end. Each
    // signal is let through before the next, so that the program sees every one of them
    // rather than the few the kernel would merge; its redraws are not waited for.
    const bool lastOne = i == resizes;
    program.resize(lastOne ? 25 : 25 + i % 5, lastOne ? 80 : 80 + i % 20);
    do {
      if (program.readOutput(milliseconds(0)) < 0) fail(program, "the program ended");
      if (Clock::now() - start > StormDeadline) fail(program, "a resize signal was never taken");
    } while (signalPending(program.pid()));
  }
  const Settled settled = settle(watched, start, readBefore, 0, shown, StormDeadline);
  figures.burstBytes = program.outputBytes() - bytesBefore;
  figures.burstMs = settled.settledMs;
  figures.showedEffect = settled.showedEffect && shown();
  return figures;
}

// Printable characters without q, Q or a blank, which would end or edit in the programs.
std::string pasteText(std::size_t bytes) {
  const std::string pattern = "0123456789ABCDEFGHIJKLMNOPRSTUVWXYZabcdefghijklmnoprstuvwxyz";
  std::string text;
  text.reserve(bytes);
  while (text.size() < bytes) text += pattern[text.size() % pattern.size()];
  return text;
}

double runPaste(Watched& watched, std::size_t bytes) {
  EditorProcess& program = watched.program;
  const std::string text = pasteText(bytes);
  const std::uint64_t readBefore = bytesReadByProgram(program);
  const Clock::time_point start = Clock::now();
  program.type(text);
  return settle(watched, start, readBefore, bytes, [] { return true; }, StormDeadline).settledMs;
}

// Choice 4, direct input, robot 1: the grid with the cursor on cell (1, 1).
void openGrid(Watched& watched, const Fixture& fixture) {
  EditorProcess& program = watched.program;
  typeAnswer(program, "4", 18, "CHOICE?");
  typeAnswer(program, "1", 19, "FOR WHICH ROBOT?");
  program.typeLine("1");
  waitFor(program, [&] { return gridShows(program, fixture, 1, 1); }, "the grid");
  settle(watched, Clock::now(), bytesReadByProgram(program), 0, [] { return true; }, KeyDeadline);
}

// Marker moves (Down, round the five lines) and value steps (Right and Left by turns on
// each line, so that every step changes the value).
void runHardwareKeys(Watched& watched, const Fixture& fixture, int keysEach,
                     SessionFigures& figures) {
  EditorProcess& program = watched.program;
  program.type("q");
  waitFor(program, [&] { return program.row(ChoiceRow) == "CHOICE?"; }, "the menu");
  typeAnswer(program, "5", 16, "FOR WHICH ROBOT?");
  program.typeLine("1");
  HardwareSettings hardware = fixture.hardware;
  int line = 1;
  auto shows = [&] {
    const std::array<std::string, 6> rows = hardwareRows(hardware, line);
    for (int i = 0; i < 6; ++i) {
      if (program.row(i + 2) != rows[static_cast<std::size_t>(i)]) return false;
    }
    return program.cell(line + 1, 26).color == terminalColor(14);
  };
  waitFor(program, shows, "the hardware screen");
  settle(watched, Clock::now(), bytesReadByProgram(program), 0, [] { return true; }, KeyDeadline);

  std::array<int, 5> visits{};
  ScreenSnapshot before = takeSnapshot(program);
  for (int i = 0; i < 2 * keysEach; ++i) {
    const bool markerMove = i % 2 == 0;
    Key key = Key::Down;
    if (markerMove) {
      line = line % 5 + 1;
    } else {
      int& visit = visits[static_cast<std::size_t>(line - 1)];
      const int direction = visit++ % 2 == 0 ? 1 : -1;
      key = direction > 0 ? Key::Right : Key::Left;
      std::int16_t* fields[5] = {&hardware.chassisType, &hardware.weaponType,
                                 &hardware.heatSinks, &hardware.explosives, &hardware.armor};
      *fields[line - 1] = static_cast<std::int16_t>(*fields[line - 1] + direction * (line == 5 ? 10 : 1));
    }
    const std::uint64_t bytesBefore = program.outputBytes();
    const std::uint64_t readBefore = bytesReadByProgram(program);
    const Clock::time_point start = Clock::now();
    program.press(key);
    const Settled settled = settle(watched, start, readBefore, ArrowKeyBytes, shows, KeyDeadline);
    (markerMove ? figures.markerMoves : figures.valueSteps)
        .push_back(recordKey(program, bytesBefore, settled, before));
  }
  program.type("q");
  waitFor(program, [&] { return program.row(ChoiceRow) == "CHOICE?"; }, "the menu");
  settle(watched, Clock::now(), bytesReadByProgram(program), 0, [] { return true; }, KeyDeadline);
}

}  // namespace

std::string subjectBinary(Subject subject) {
  switch (subject) {
    case Subject::Editor: return ZOZIZAVI_BINARY;
    case Subject::Reference: return ZOZIZAVI_REFERENCE_BINARY;
    case Subject::ReferenceWithRuntime: return ZOZIZAVI_REFERENCE_CXX_BINARY;
    case Subject::EditorWithKeyPanel: return ZOZIZAVI_BINARY;
    case Subject::EditorOnXterm: return ZOZIZAVI_BINARY;
    case Subject::EditorOnVt100: return ZOZIZAVI_BINARY;
  }
  return "";
}

double measureStartUp(Subject subject, const Fixture& fixture) {
  const Clock::time_point start = Clock::now();
  std::unique_ptr<EditorProcess> program = startProgram(subject, fixture);
  std::function<bool()> shown;
  if (isEditor(subject)) {
    shown = [&] { return screenRow(*program, ChoiceRow) == "CHOICE?"; };
  } else {
    shown = [&] { return gridShows(*program, fixture, 1, 1); };
  }
  while (!shown()) {
    if (Clock::now() - start > StartDeadline) fail(*program, "the program did not start");
    if (program->readOutput(milliseconds(5)) < 0) fail(*program, "the program ended");
  }
  return millisecondsSince(start);
}

namespace {

// One program from its start to its grid screen, and what was measured of it.
struct Session {
  Subject subject;
  std::unique_ptr<EditorProcess> process;
  std::unique_ptr<Watched> watched;
  SessionFigures figures;
};

Session openSession(Subject subject, const Fixture& fixture) {
  Session session{subject, startProgram(subject, fixture), nullptr, {}};
  EditorProcess& p = *session.process;
  session.watched = std::make_unique<Watched>(Watched{p});
  if (isEditor(subject)) {
    waitFor(p, [&] { return screenRow(p, ChoiceRow) == "CHOICE?"; }, "the menu");
    learnOtherWrites(*session.watched);
    session.figures.firstFrameBytes = p.outputBytes();
    session.figures.firstFrameMinimum = minimumUpdateBytes(blankSnapshot(p), takeSnapshot(p));
    openGrid(*session.watched, fixture);
    if (subject == Subject::EditorWithKeyPanel) {
      const std::string heading = "GRID EDITOR";
      waitFor(p, [&] { return p.row(1).substr(KeyPanelColumn - 1) == heading; }, "the key panel");
    }
  } else {
    waitFor(p, [&] { return gridShows(p, fixture, 1, 1); }, "the grid");
    learnOtherWrites(*session.watched);
  }
  session.figures.gridRows = gridRows(p);
  return session;
}

}  // namespace

std::vector<SessionFigures> runSessions(const std::vector<Subject>& subjects,
                                        const Fixture& fixture, const Workload& workload) {
  std::vector<Session> sessions;
  for (const Subject subject : subjects) sessions.push_back(openSession(subject, fixture));

  // The same moves for each program, key by key in turn: a moment of load on the machine
  // then falls on all of them alike.
  int x = 1;
  int y = 1;
  const std::vector<Move> leftRight = zigzag(workload.movesPerAxis, true, x, y);
  const std::vector<Move> upDown = zigzag(workload.movesPerAxis, false, x, y);
  std::vector<ScreenSnapshot> screens;
  for (const Session& session : sessions) {
    screens.push_back(takeSnapshot(*session.process));
    screens.back().colors = session.subject != Subject::EditorOnVt100;
  }
  int fromX = 1;
  int fromY = 1;
  for (const bool horizontal : {true, false}) {
    for (const Move& move : horizontal ? leftRight : upDown) {
      for (std::size_t i = 0; i < sessions.size(); ++i) {
        SessionFigures& figures = sessions[i].figures;
        (horizontal ? figures.leftRight : figures.upDown)
            .push_back(runMove(*sessions[i].watched, fixture, move, fromX, fromY, screens[i]));
      }
      fromX = move.x;
      fromY = move.y;
    }
  }

  // The rest one program after the other, each alone at work.
  std::vector<SessionFigures> results;
  for (Session& session : sessions) {
    if (session.subject == Subject::EditorOnXterm) {
      runHardwareKeys(*session.watched, fixture, workload.hardwareKeysEach, session.figures);
    }
    if (movesOnly(session.subject)) {
      results.push_back(std::move(session.figures));
      session.process.reset();
      continue;
    }
    EditorProcess& p = *session.process;
    Watched& watched = *session.watched;
    session.figures.memory = readMemoryFigures(p.pid());
    session.figures.resize = runResizes(watched, fromX, fromY, workload.resizes);
    if (session.subject == Subject::Editor) {
      runHardwareKeys(watched, fixture, workload.hardwareKeysEach, session.figures);
    }
    // The editor takes the paste into its menu entry, the reference into its key loop.
    session.figures.pasteMs = runPaste(watched, workload.pasteBytes);
    results.push_back(std::move(session.figures));
    session.process.reset();
  }
  return results;
}
