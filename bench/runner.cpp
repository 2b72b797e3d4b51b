// zozizavi-bench: the editor against a minimal ncurses program that draws the same grid
// screen, on the same fixture, in one run. Prints bytes per key, key latency, start-up,
// memory, a resize storm and a long paste for both, then the editor's figures as ratios to
// the reference's. Timings are the median of the ratios of several runs, each of which
// measures both programs, so that a noisy machine moves both alike.
//
//   zozizavi-bench            five runs of the full workload
//   zozizavi-bench --runs N   N runs
//   zozizavi-bench --quick    one short run: checks that the benchmark works
//   zozizavi-bench --start-up-only N   N start-ups of each program and nothing else, to be
//                             watched with a profiler
//   zozizavi-bench --paced-link-only   the slow serial line alone (with --quick: shorter)
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <fstream>
#include <numeric>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "crowded_folder.h"
#include "file_costs.h"
#include "paced_link.h"
#include "sessions.h"

namespace {

// Defaults describe the full benchmark: five runs of the default Workload. The two flags each cut
// main short after one measurement; when both are set, startUpOnly is tested first and wins.
struct Options {
  int runs = 5;
  bool startUpOnly = false;
  bool pacedLinkOnly = false;
  Workload workload;
};

// Arguments apply from left to right, so order matters where two touch the same field: "--quick
// --runs 3" makes three short runs, while "--runs 3 --quick" ends with one. An option that needs a
// number but comes last falls through to the usage text and exit status 2, as an unknown argument
// does.
Options parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--quick") {
      options.runs = 1;
      // The values go by position, so a change in the order of Workload's members must be matched
      // here. The whole workload is replaced, including a startUps set by an earlier
      // --start-up-only. main later recognises a short run by startUps being below the default.
      options.workload = Workload{3, 10, 10, 50, 10 * 1024};
    } else if (argument == "--runs" && i + 1 < argc) {
      // atoi gives 0 for text that is not a number, so "abc", "0" and "-3" all become 1. At least
      // one run must exist because printReport reads runs.front().
      options.runs = std::max(1, std::atoi(argv[++i]));
    } else if (argument == "--paced-link-only") {
      options.pacedLinkOnly = true;
    } else if (argument == "--start-up-only" && i + 1 < argc) {
      options.startUpOnly = true;
      // The count travels in the workload, where printStartUps gets it through main; the lower
      // bound of 1 keeps its medians from being taken over nothing.
      options.workload.startUps = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: zozizavi-bench [--quick] [--runs N] [--start-up-only STARTS] [--paced-link-only]\n");
      std::exit(2);
    }
  }
  return options;
}

// Takes a copy, so sorting leaves the caller's order alone, which Row::ratios needs to stay in run
// order. An even count averages the middle two: {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5. No values
// give 0.
double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The value below which the given share of the values lie (nearest rank).
double percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // With share 0.99, 150 values give ceil(148.5) = 149, the second largest; 20 values give
  // ceil(19.8) = 20, the largest. The clamp keeps a share of 0 from giving rank 0, whose index
  // would wrap around.
  const auto rank = static_cast<std::size_t>(std::ceil(share * static_cast<double>(values.size())));
  return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

// Pools the two axes so that a mean over the result weighs each key equally, instead of averaging
// two averages. The order of the joined keys does not matter to the sums, maxima, counts and
// sorted values taken from it.
std::vector<KeyRecord> gridKeys(const SessionFigures& figures) {
  std::vector<KeyRecord> keys = figures.leftRight;
  keys.insert(keys.end(), figures.upDown.begin(), figures.upDown.end());
  return keys;
}

// Pools marker moves and value steps as gridKeys does the axes; summarize also keeps a separate
// mean for each kind.
std::vector<KeyRecord> hardwareKeys(const SessionFigures& figures) {
  std::vector<KeyRecord> keys = figures.markerMoves;
  keys.insert(keys.end(), figures.valueSteps.begin(), figures.valueSteps.end());
  return keys;
}

// Keys that sent nothing stay in the divisor and pull the mean down, which is why silentKeys
// counts them separately. No keys give 0.
double bytesPerKey(const std::vector<KeyRecord>& keys) {
  if (keys.empty()) return 0;
  double total = 0;
  for (const KeyRecord& key : keys) total += static_cast<double>(key.bytes);
  return total / static_cast<double>(keys.size());
}

// Starts from 0, so an empty list gives 0; the result is a double so that it fits a Field of
// Figures.
double worstKey(const std::vector<KeyRecord>& keys) {
  std::uint64_t worst = 0;
  for (const KeyRecord& key : keys) worst = std::max(worst, key.bytes);
  return static_cast<double>(worst);
}

// Divides by the same key count as bytesPerKey, so the ratio of the two means equals the ratio of
// the totals: keys of 6 and 10 bytes with minimums 5 and 8 give 8 / 6.5 = 16 / 13, about 1.23.
// Keys with a small minimum therefore do not dominate the ratio.
double minimumPerKey(const std::vector<KeyRecord>& keys) {
  if (keys.empty()) return 0;
  double total = 0;
  for (const KeyRecord& key : keys) total += key.minimumBytes;
  return total / static_cast<double>(keys.size());
}

// Keeps the order of the keys; median and percentile each sort a copy of their own.
std::vector<double> latencies(const std::vector<KeyRecord>& keys) {
  std::vector<double> values;
  for (const KeyRecord& key : keys) values.push_back(key.ms);
  return values;
}

// Keys whose screen changed while not one byte came, and keys after which the program went
// back to waiting without showing their effect.
int silentKeys(const std::vector<KeyRecord>& keys) {
  // The byte count alone decides, so a key can be counted here and by staleKeys as well.
  return static_cast<int>(std::count_if(keys.begin(), keys.end(),
                                        [](const KeyRecord& key) { return key.bytes == 0; }));
}
int staleKeys(const std::vector<KeyRecord>& keys) {
  return static_cast<int>(std::count_if(keys.begin(), keys.end(),
                                        [](const KeyRecord& key) { return !key.showedEffect; }));
}

// The figures of one program in one run.
struct Figures {
  // Figures compared through rowOf have to be double, since Field is a pointer to a double member;
  // whole numbers such as the byte and kB counts are converted in summarize. The int, bool and
  // vector members are handled by hand in printReport.
  double leftRightBytes = 0;
  double upDownBytes = 0;
  double gridBytes = 0;
  double worstGridKey = 0;
  double hardwareBytes = 0;
  double markerBytes = 0;
  double stepBytes = 0;
  double worstHardwareKey = 0;
  int silent = 0;
  int stale = 0;
  double latencyMedian = 0;
  double latencyP99 = 0;
  double startUp = 0;
  double privateKb = 0;
  double peakKb = 0;
  double stormMs = 0;
  // The storm's output measured in units of one resize's output, not a count of observed redraws.
  double stormRedraws = 0;
  bool stormShown = true;
  double pasteMs = 0;
  // The fewest bytes for this program's own screen changes, so each program and terminal is held
  // against its own minimum.
  double minimumGridBytes = 0;
  double minimumHardwareBytes = 0;
  double firstFrameBytes = 0;
  double firstFrameMinimum = 0;
  std::vector<std::string> gridRows;
};

// Reduces one session to single numbers, so that later medians run over runs and not over the keys
// of different runs mixed together. startUps may be empty, as it is for the editor's variants, and
// leaves startUp at 0.
Figures summarize(const SessionFigures& session, const std::vector<double>& startUps) {
  Figures figures;
  const std::vector<KeyRecord> grid = gridKeys(session);
  const std::vector<KeyRecord> hardware = hardwareKeys(session);
  figures.leftRightBytes = bytesPerKey(session.leftRight);
  figures.upDownBytes = bytesPerKey(session.upDown);
  figures.gridBytes = bytesPerKey(grid);
  figures.worstGridKey = worstKey(grid);
  figures.hardwareBytes = bytesPerKey(hardware);
  figures.markerBytes = bytesPerKey(session.markerMoves);
  figures.stepBytes = bytesPerKey(session.valueSteps);
  figures.worstHardwareKey = worstKey(hardware);
  // Grid and hardware keys are disjoint lists, so adding their counts counts no key twice.
  figures.silent = silentKeys(grid) + silentKeys(hardware);
  figures.stale = staleKeys(grid) + staleKeys(hardware);
  figures.latencyMedian = median(latencies(grid));
  figures.latencyP99 = percentile(latencies(grid), 0.99);
  figures.startUp = median(startUps);
  figures.privateKb = static_cast<double>(session.memory.privateDirtyKb);
  figures.peakKb = static_cast<double>(session.memory.peakResidentKb);
  figures.stormMs = session.resize.burstMs;
  // A storm of 12000 bytes where one resize takes 3000 gives 4.0 redraws. When the single resize
  // sent nothing there is no unit to divide by, and the figure is 0.
  figures.stormRedraws = session.resize.oneResizeBytes == 0
                             ? 0
                             : static_cast<double>(session.resize.burstBytes) /
                                   static_cast<double>(session.resize.oneResizeBytes);
  figures.stormShown = session.resize.showedEffect;
  figures.pasteMs = session.pasteMs;
  figures.minimumGridBytes = minimumPerKey(grid);
  figures.minimumHardwareBytes = minimumPerKey(hardware);
  figures.firstFrameBytes = static_cast<double>(session.firstFrameBytes);
  figures.firstFrameMinimum = session.firstFrameMinimum;
  figures.gridRows = session.gridRows;
  return figures;
}

// The member order is the order of the values in runOnce's return statement, and of its Moving
// array. Program selects one of these members for rowOf.
struct Run {
  Figures editor;
  Figures reference;
  Figures referenceWithRuntime;
  Figures editorWithKeyPanel;
  Figures editorOnXterm;
  Figures editorOnVt100;
};

// Measures start-ups first and sessions second, then puts the results back in a fixed order so
// that the caller need not know about the rotation. index is the run's number from 0 and affects
// only who goes first.
Run runOnce(const Fixture& fixture, const Workload& workload, int index) {
  // Positions here are the indexes into starts: 0 the editor, 1 the reference, 2 the reference
  // with the runtime. They match the first three entries of Moving.
  constexpr Subject Subjects[] = {Subject::Editor, Subject::Reference,
                                  Subject::ReferenceWithRuntime};
  std::vector<double> starts[3];
  // Start-ups take turns one by one, grid moves key by key; the programs take turns at
  // going first.
  for (int i = 0; i < workload.startUps; ++i) {
    // One start of each program per round spreads the three samples over the same stretch of time,
    // so a slow spell does not fall on one program alone.
    for (int s = 0; s < 3; ++s) starts[s].push_back(measureStartUp(Subjects[s], fixture));
  }
  // The editor with its key panel makes the same grid moves in turn with the others.
  constexpr Subject Moving[] = {Subject::Editor, Subject::Reference,
                                Subject::ReferenceWithRuntime, Subject::EditorWithKeyPanel,
                                Subject::EditorOnXterm, Subject::EditorOnVt100};
  // Must equal the length of Moving: it is the modulus of the rotation and the size of bySubject.
  constexpr int MovingCount = 6;
  std::vector<Subject> order;
  // Rotates the starting point by the run's number. With index 1 the order begins at the reference
  // and ends with the editor; over six runs each subject goes first once.
  for (int k = 0; k < MovingCount; ++k) order.push_back(Moving[(k + index) % MovingCount]);
  const std::vector<SessionFigures> sessions = runSessions(order, fixture, workload);
  SessionFigures bySubject[MovingCount];
  for (int k = 0; k < MovingCount; ++k) {
    // Undoes the rotation, relying on sessions coming back in the order they were asked for. With
    // index 1, session 0 belongs to slot 1, the reference, and session 5 to slot (5 + 1) % 6 = 0,
    // the editor.
    bySubject[(k + index) % MovingCount] = sessions[static_cast<std::size_t>(k)];
  }
  // Only the first three subjects have start-up samples; the others pass an empty list, so their
  // startUp of 0 is not a measurement and must not be put in a row.
  return Run{summarize(bySubject[0], starts[0]), summarize(bySubject[1], starts[1]),
             summarize(bySubject[2], starts[2]), summarize(bySubject[3], {}),
             summarize(bySubject[4], {}), summarize(bySubject[5], {})};
}

// The first processor's name stands for the whole machine. Where the file cannot be read or has no
// such line, the loop ends and the fallback is returned.
std::string cpuModel() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("model name", 0) == 0) {
      const auto colon = line.find(':');
      if (colon != std::string::npos) return line.substr(line.find_first_not_of(' ', colon + 1));
    }
  }
  return "unknown CPU";
}

// The formatted text takes 20 characters and its terminator, which fits the buffer.
std::string todayUtc() {
  const std::time_t now = std::time(nullptr);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
  return text;
}

using Field = double Figures::*;

// The median over the runs of the editor's figure, the reference's, and their ratio.
struct Row {
  double editor;
  double reference;
  // The median of the ratios, not the ratio of the medians. Editor figures 10, 20, 30 against 10,
  // 10, 20 have ratios 1, 2 and 1.5, so this is 1.5, while the medians 20 and 10 would give 2. The
  // printed columns therefore need not divide to the printed ratio.
  double ratio;
  // One ratio per run, in the order of the runs, for printRow's second line.
  std::vector<double> ratios;
};

using Program = Figures Run::*;

// One program's figure against another's (by default the editor's against the reference's).
Row rowOf(const std::vector<Run>& runs, Field editorField, Field referenceField,
          Program top = &Run::editor, Program bottom = &Run::reference) {
  Row row{};
  std::vector<double> editors;
  std::vector<double> references;
  for (const Run& run : runs) {
    // Two member pointers are followed in turn: the first picks the program within the run, the
    // second the figure within that program. Passing the same program twice with different fields
    // compares a program with its own minimum.
    const double editor = (run.*top).*editorField;
    const double reference = (run.*bottom).*referenceField;
    editors.push_back(editor);
    references.push_back(reference);
    // Dividing within the run cancels what slowed both programs in it. A reference of 0 gives a
    // ratio of 0 instead of a division by zero, and that 0 takes part in the median.
    row.ratios.push_back(reference > 0 ? editor / reference : 0);
  }
  row.editor = median(editors);
  row.reference = median(references);
  row.ratio = median(row.ratios);
  return row;
}

// The target text is only printed; limit alone decides the verdict, so the two must be changed
// together. A limit of 0 or less leaves the verdict empty. The ratio is compared before rounding:
// 1.004 against a limit of 1.0 prints as 1.00x and NOT MET.
void printRow(const char* name, const Row& row, const char* target, double limit,
              bool showRuns) {
  const char* verdict = limit <= 0 ? "" : (row.ratio <= limit ? "met" : "NOT MET");
  std::printf("  %-34s %10.2f %10.2f %8.2fx  %-9s %s\n", name, row.editor, row.reference,
              row.ratio, target, verdict);
  // With a single run its ratio already stands in the row, so the list is left out.
  if (showRuns && row.ratios.size() > 1) {
    std::printf("  %-34s  ratios of the runs:", "");
    for (const double ratio : row.ratios) std::printf(" %.2f", ratio);
    std::printf("\n");
  }
}

// Bytes against the fewest that make the same screen change, medians over the runs.
void printAgainstMinimum(const char* name, const Row& row, const char* target, double limit) {
  // The same verdict rule as printRow; here row.reference holds the minimum instead of another
  // program's figure.
  const char* verdict = limit <= 0 ? "" : (row.ratio <= limit ? "met" : "NOT MET");
  std::printf("  %-42s %9.1f %9.1f %7.2fx  %-9s %s\n", name, row.editor, row.reference,
              row.ratio, target, verdict);
}

// The time bytes take on a serial link of baud bits a second, ten bits a byte (a start bit,
// eight data bits, a stop bit): what a grid move costs on a slow line.
double linkMs(double bytes, int baud) { return bytes * 10.0 * 1000.0 / baud; }

// Up to the serial link's line, rowOf gets the same program as top and bottom, so bytes sent and
// minimum come from one session, with one terminal type and window size.
void printMinimumReport(const std::vector<Run>& runs) {
  std::printf("  against the fewest bytes that make the same screen change (the benchmark's own "
              "model of the terminal):\n");
  std::printf("  %-42s %9s %9s %8s  %-9s\n", "figure", "sent", "minimum", "ratio", "target");
  printAgainstMinimum("grid move, xterm",
                      rowOf(runs, &Figures::gridBytes, &Figures::minimumGridBytes,
                            &Run::editorOnXterm, &Run::editorOnXterm),
                      "<= 1.25", 1.25);
  printAgainstMinimum("grid move, vt100",
                      rowOf(runs, &Figures::gridBytes, &Figures::minimumGridBytes,
                            &Run::editorOnVt100, &Run::editorOnVt100),
                      "<= 1.1", 1.1);
  // Measured against the minimum of its own larger screen, which includes the panel's changes;
  // printReport shows the same bytes against the smaller window without a limit.
  printAgainstMinimum("grid move at 120 x 40 with the key panel",
                      rowOf(runs, &Figures::gridBytes, &Figures::minimumGridBytes,
                            &Run::editorWithKeyPanel, &Run::editorWithKeyPanel),
                      "<= 1.1", 1.1);
  printAgainstMinimum("grid move, xterm-256color",
                      rowOf(runs, &Figures::gridBytes, &Figures::minimumGridBytes, &Run::editor,
                            &Run::editor),
                      "<= 1.25", 1.25);
  printAgainstMinimum("hardware key, xterm",
                      rowOf(runs, &Figures::hardwareBytes, &Figures::minimumHardwareBytes,
                            &Run::editorOnXterm, &Run::editorOnXterm),
                      "<= 1.35", 1.35);
  printAgainstMinimum("hardware key, xterm-256color",
                      rowOf(runs, &Figures::hardwareBytes, &Figures::minimumHardwareBytes,
                            &Run::editor, &Run::editor),
                      "<= 1.35", 1.35);
  // Kept in a variable because its bytes are judged a second time below, as an absolute number.
  const Row firstFrame = rowOf(runs, &Figures::firstFrameBytes, &Figures::firstFrameMinimum,
                               &Run::editorOnXterm, &Run::editorOnXterm);
  printAgainstMinimum("first frame of the menu, xterm", firstFrame, "", 0);
  // The verdict uses the median byte count over the runs, not the ratio, since the set-up bytes
  // have no counterpart in the minimum.
  std::printf("  %-42s %s (%.0f bytes, all the terminal's set-up included; the minimum is the "
              "menu's content alone)\n",
              "", firstFrame.editor <= 620 ? "met, at most 620" : "NOT MET: more than 620",
              firstFrame.editor);
  printAgainstMinimum("first frame of the menu, xterm-256color",
                      rowOf(runs, &Figures::firstFrameBytes, &Figures::firstFrameMinimum,
                            &Run::editor, &Run::editor),
                      "", 0);
  printAgainstMinimum("grid move of the reference, xterm-256color",
                      rowOf(runs, &Figures::gridBytes, &Figures::minimumGridBytes,
                            &Run::reference, &Run::reference),
                      "", 0);
  // Crosses two programs, unlike the rows above: the editor on xterm over the reference. Only the
  // two medians are used; the ratio is not printed.
  const Row xterm = rowOf(runs, &Figures::gridBytes, &Figures::gridBytes, &Run::editorOnXterm,
                          &Run::reference);
  std::printf("  a grid move on a serial link (the bytes at ten bits each), editor against the "
              "reference: 9600 baud %.1f ms against %.1f ms, 2400 baud %.1f ms against %.1f ms\n\n",
              linkMs(xterm.editor, 9600), linkMs(xterm.reference, 9600),
              linkMs(xterm.editor, 2400), linkMs(xterm.reference, 2400));
}

// Needs at least one run, which parseOptions ensures. Most lines are medians over the runs, but
// the silent and stale counts are sums, and the storm check fails if one run failed.
void printReport(const std::vector<Run>& runs, const Options& options) {
  // The first run supplies only the grid rows for the comparison below.
  const Figures& editor = runs.front().editor;
  const Figures& reference = runs.front().reference;
  std::printf("zozizavi benchmark, %s; %u CPUs, %s\n", todayUtc().c_str(),
              std::thread::hardware_concurrency(), cpuModel().c_str());
  std::printf("the editor against a minimal ncursesw program drawing the same grid screen, "
              "same fixture, %d run%s (each runs both; timings are the median of the runs' "
              "ratios)\n",
              static_cast<int>(runs.size()), runs.size() == 1 ? "" : "s");
  std::printf("keys: %d Left/Right and %d Up/Down grid moves; %d marker moves and %d value steps "
              "on the hardware screen; %d start-ups; %d resizes; a paste of %zu bytes\n\n",
              options.workload.movesPerAxis, options.workload.movesPerAxis,
              options.workload.hardwareKeysEach, options.workload.hardwareKeysEach,
              options.workload.startUps, options.workload.resizes, options.workload.pasteBytes);

  // Byte counts compare fairly only if both programs draw the same screen, so a difference is
  // reported ahead of the table. The editor's row count drives the loop, and the reference must
  // have at least as many rows.
  for (std::size_t row = 0; row < editor.gridRows.size(); ++row) {
    if (editor.gridRows[row] != reference.gridRows[row]) {
      std::printf("WARNING: the grid screens differ on row %zu:\n  editor    |%s\n  reference |%s\n",
                  row + 1, editor.gridRows[row].c_str(), reference.gridRows[row].c_str());
    }
  }

  std::printf("  %-34s %10s %10s %9s  %-9s\n", "figure", "editor", "reference", "ratio",
              "target");
  printRow("grid bytes per Left/Right move", rowOf(runs, &Figures::leftRightBytes, &Figures::leftRightBytes), "", 0, false);
  printRow("grid bytes per Up/Down move", rowOf(runs, &Figures::upDownBytes, &Figures::upDownBytes), "", 0, false);
  printRow("grid bytes per move", rowOf(runs, &Figures::gridBytes, &Figures::gridBytes), "<= 1.0", 1.0, false);
  // A median of each run's worst key, not the worst over the whole benchmark: worst keys of 20, 50
  // and 22 bytes in three runs give 22.
  printRow("worst single grid key (bytes)", rowOf(runs, &Figures::worstGridKey, &Figures::worstGridKey), "<= 1.2", 1.2, false);
  // The panel names the cursor cell's jumps (where its GOTO goes, which cells jump to it),
  // which change with most moves over the fixture's GOTOs: against the 80 x 25 screen the
  // window sends what those lines say, so its target is the fewest bytes of its own change.
  std::printf("  the editor in a window of 120 x 40 with its key panel, against itself at 80 x 25:\n");
  // The column headed "reference" holds the editor in the smaller window here, because the bottom
  // program is replaced.
  printRow("grid bytes per move at 120 x 40", rowOf(runs, &Figures::gridBytes, &Figures::gridBytes, &Run::editorWithKeyPanel, &Run::editor), "", 0, false);
  std::printf("  hardware screen: the reference has none; its grid bytes per key stand in\n");
  // The two fields differ from here to the worst hardware key: hardware figures go on top, the
  // reference's grid figures below.
  printRow("hardware bytes per marker move", rowOf(runs, &Figures::markerBytes, &Figures::gridBytes), "", 0, false);
  printRow("hardware bytes per value step", rowOf(runs, &Figures::stepBytes, &Figures::gridBytes), "", 0, false);
  printRow("hardware bytes per key", rowOf(runs, &Figures::hardwareBytes, &Figures::gridBytes), "<= 0.7", 0.7, false);
  printRow("worst single hardware key (bytes)", rowOf(runs, &Figures::worstHardwareKey, &Figures::worstGridKey), "", 0, false);
  printRow("key latency median (ms)", rowOf(runs, &Figures::latencyMedian, &Figures::latencyMedian), "<= 1.2", 1.2, true);
  // The percentile is taken within each run and the median over the runs, so one run with a few
  // slow keys does not set the figure.
  printRow("key latency 99th percentile (ms)", rowOf(runs, &Figures::latencyP99, &Figures::latencyP99), "<= 2.0", 2.0, true);
  printRow("start-up to the first screen (ms)", rowOf(runs, &Figures::startUp, &Figures::startUp), "<= 1.15", 1.15, true);
  printRow("private memory (kB)", rowOf(runs, &Figures::privateKb, &Figures::privateKb), "<= 1.2", 1.2, false);
  printRow("peak resident memory (kB)", rowOf(runs, &Figures::peakKb, &Figures::peakKb), "no target", 0, false);
  printRow("resize storm settled (ms)", rowOf(runs, &Figures::stormMs, &Figures::stormMs), "", 0, true);
  printRow("  redraws in the storm", rowOf(runs, &Figures::stormRedraws, &Figures::stormRedraws), "", 0, false);
  printRow("paste absorbed (ms)", rowOf(runs, &Figures::pasteMs, &Figures::pasteMs), "", 0, true);

  // Index 0 is the editor and index 1 the reference in these arrays; the other four subjects'
  // counts are not added.
  int silent[2] = {0, 0};
  int stale[2] = {0, 0};
  bool stormShown[2] = {true, true};
  std::vector<double> storms;
  for (const Run& run : runs) {
    silent[0] += run.editor.silent;
    silent[1] += run.reference.silent;
    stale[0] += run.editor.stale;
    stale[1] += run.reference.stale;
    // One wrong screen in one run is enough to turn this false for good.
    stormShown[0] = stormShown[0] && run.editor.stormShown;
    stormShown[1] = stormShown[1] && run.reference.stormShown;
    storms.push_back(run.editor.stormMs);
  }
  std::printf("\n  keys that changed the screen but produced no output: editor %d, reference %d\n",
              silent[0], silent[1]);
  std::printf("  keys after which the screen did not show their effect: editor %d, reference %d\n",
              stale[0], stale[1]);
  if (!stormShown[0] || !stormShown[1]) {
    // The words answer whether the screen was wrong, so a shown screen prints "no".
    std::printf("  the screen after the resize storm was wrong: editor %s, reference %s\n",
                stormShown[0] ? "no" : "YES", stormShown[1] ? "no" : "YES");
  }
  const double stormMedian = median(storms);
  // An absolute limit in milliseconds, so it is judged only when at least 1000 resizes were sent.
  // The comparison precedes rounding: 999.6 prints as 1000 ms and is met.
  std::printf("  %d resizes settle in %.0f ms (target: under 1000 ms for 1000): %s\n",
              options.workload.resizes, stormMedian,
              options.workload.resizes < 1000 ? "not judged in a short run"
                                              : (stormMedian < 1000 ? "met" : "NOT MET"));
  // The reference with the runtime is the top program, so runtimeStart.editor below is its
  // start-up time and not the editor's.
  const Row runtimeStart = rowOf(runs, &Figures::startUp, &Figures::startUp,
                                 &Run::referenceWithRuntime, &Run::reference);
  const Row runtimeMemory = rowOf(runs, &Figures::privateKb, &Figures::privateKb,
                                  &Run::referenceWithRuntime, &Run::reference);
  // Swaps the baseline: the editor against the reference that also loads the runtime, which takes
  // the cost of loading it out of the comparison.
  const Row editorStart = rowOf(runs, &Figures::startUp, &Figures::startUp, &Run::editor,
                                &Run::referenceWithRuntime);
  const Row editorMemory = rowOf(runs, &Figures::privateKb, &Figures::privateKb, &Run::editor,
                                 &Run::referenceWithRuntime);
  std::printf("  the C++ runtime alone: the reference linked to load it too (it uses none of it) "
              "starts in %.2f ms and holds %.0f kB,\n  %.2fx and %.2fx the plain reference; "
              "the editor against that one: start-up %.2fx, private memory %.2fx\n",
              runtimeStart.editor, runtimeMemory.editor, runtimeStart.ratio, runtimeMemory.ratio,
              editorStart.ratio, editorMemory.ratio);
  printMinimumReport(runs);
  // Each program's own minimum, in .editor and .reference; the two can differ.
  const Row minimum = rowOf(runs, &Figures::minimumGridBytes, &Figures::minimumGridBytes);
  const Row gridBytes = rowOf(runs, &Figures::gridBytes, &Figures::gridBytes);
  // These are quotients of medians, so they may differ slightly from the median ratios printed
  // above. An editor median of 7.5 bytes over a minimum of 6 prints +1.50 and 1.25x; a minimum of
  // 0 prints 0.
  std::printf("  theoretical minimum of a grid move: %.2f bytes (changed characters, shortest "
              "SGR, cheapest cursor motion);\n  the editor sends %.2f, %+.2f bytes or %.2fx "
              "the minimum; the reference %.2fx\n\n",
              minimum.editor, gridBytes.editor, gridBytes.editor - minimum.editor,
              minimum.editor > 0 ? gridBytes.editor / minimum.editor : 0,
              minimum.reference > 0 ? gridBytes.reference / minimum.reference : 0);
}

// Starts the programs alternately, so the i-th samples are neighbours in time and can be paired.
// Both ratios are printed: that of the medians, and the median of the pairs' ratios, in which a
// slow spell that covers a pair cancels out.
void printStartUps(const Fixture& fixture, int starts) {
  std::vector<double> editor;
  std::vector<double> reference;
  std::vector<double> ratios;
  for (int i = 0; i < starts; ++i) {
    editor.push_back(measureStartUp(Subject::Editor, fixture));
    reference.push_back(measureStartUp(Subject::Reference, fixture));
    ratios.push_back(editor.back() / reference.back());
  }
  std::printf("start-up (ms), median of %d: editor %.3f, reference %.3f, ratio %.2fx "
              "(median of the pairs' ratios %.2fx)\n",
              starts, median(editor), median(reference), median(editor) / median(reference),
              median(ratios));
}

// A freshly linked program's pages are still dirty in the page cache, and a dirty page that
// only one process maps counts as its Private_Dirty: written back first, they count no more.
void writeBackPrograms() {
  // Has to run before a program's memory is measured, which is why main calls it first.
  for (const Subject subject :
       {Subject::Editor, Subject::Reference, Subject::ReferenceWithRuntime}) {
    // A read-only descriptor is enough for fsync on Linux, and O_CLOEXEC keeps it from being
    // passed to programs started later.
    const int file = open(subjectBinary(subject).c_str(), O_RDONLY | O_CLOEXEC);
    // A failure here ends the benchmark, since the private memory figures would otherwise include
    // the programs' own dirty pages.
    if (file < 0 || fsync(file) != 0) {
      throw std::runtime_error("cannot write back " + subjectBinary(subject));
    }
    close(file);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parseOptions(argc, argv);
  // Declared outside the try block so that the handler can remove it. If writing back the programs
  // fails, removeFixture gets it as default-constructed.
  Fixture fixture;
  try {
    writeBackPrograms();
    fixture = makeFixture();
    if (options.startUpOnly) {
      printStartUps(fixture, options.workload.startUps);
      removeFixture(fixture);
      return 0;
    }
    if (options.pacedLinkOnly) {
      // Shortness follows the number of runs here, so "--runs 1" shortens this measurement just as
      // --quick does.
      printPacedLink(measurePacedLink(fixture, options.runs == 1));
      removeFixture(fixture);
      return 0;
    }
    std::vector<Run> runs;
    for (int index = 0; index < options.runs; ++index) {
      // Progress goes to standard error, which leaves the report alone on standard output when
      // that is redirected.
      std::fprintf(stderr, "run %d of %d\n", index + 1, options.runs);
      runs.push_back(runOnce(fixture, options.workload, index));
    }
    printReport(runs, options);
    // Judged by the workload and not by the number of runs: "--runs 1" still gets the full-sized
    // measurements below, unlike with --paced-link-only.
    const bool quick = options.workload.startUps < Workload{}.startUps;
    printPacedLink(measurePacedLink(fixture, quick));
    printCrowdedStartUp(measureCrowdedStartUp(fixture, quick ? 1 : 5, quick ? 2000 : 20000));
    printPlantedStartUp(measurePlantedStartUp(fixture, quick ? 1 : 5, quick ? 2500 : 25000));
    printFileCosts();
  } catch (const std::exception& failure) {
    // Report sections printed before the failure stay in the output; the exit status of 1 is what
    // tells a script that the benchmark did not finish.
    std::fprintf(stderr, "zozizavi-bench: %s\n", failure.what());
    removeFixture(fixture);
    return 1;
  }
  removeFixture(fixture);
  return 0;
}
