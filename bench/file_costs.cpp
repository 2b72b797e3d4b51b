/*
 * Measures three costs of file handling: the time of folder listings, the fsync calls of a save of
 * all robots, and the stat calls of the checking tool. The first two run in this process, on a
 * headless terminal and through replaced system calls; the third runs the tool as a child under
 * strace and reads its report. Each part enters a scratch folder, so the relative names it uses
 * land there. The working directory, the environment and the fsync counter belong to the whole
 * process, so the parts must run one after the other. A setup step that fails throws out of the
 * whole report.
 */
#include "file_costs.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

#include "console/dos/file_listing.h"
#include "console/dos/shell_command.h"
#include "console/files/file_history.h"
#include "console/files/file_system_calls.h"
#include "console/terminal/console.h"
#include "console/terminal/headless_terminal.h"
#include "support/file_system_calls_override.h"
#include "workspace/file_names.h"
#include "workspace/robot_records.h"

namespace {

namespace fs = std::filesystem;

// The printed labels spell this number out as 100,000, so they have to change with it.
constexpr int ListedEntries = 100000;
constexpr int CheckedFiles = 200;

// A scratch folder of its own, entered while the object lives and removed with it.
class ScratchFolder {
 public:
  explicit ScratchFolder(const char* name) {
    // mkdtemp writes the chosen name over the six X's, so it needs a string it may change.
    std::string pattern = (fs::temp_directory_path() / name).string() + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    previous_ = fs::current_path();
    fs::current_path(path_);
  }
  // Goes back first, so that the process does not stand in a folder being deleted. The error code
  // keeps a failed removal from throwing out of the destructor.
  ~ScratchFolder() {
    fs::current_path(previous_);
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
  fs::path previous_;
};

void makeEmptyFile(const std::string& name) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot make " + name);
  ::close(fd);
}

// The terminal and console are made before the clock starts, so only the work itself is timed. A
// plain function pointer takes lambdas without captures only.
double millisecondsOf(void (*work)(Console&)) {
  HeadlessTerminal terminal;
  Console console(terminal);
  const auto start = std::chrono::steady_clock::now();
  work(console);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// The best of three: the folder is in the cache after the first, as a user's second look.
double bestOfThree(void (*work)(Console&)) {
  double best = 1e300;
  for (int i = 0; i < 3; ++i) best = std::min(best, millisecondsOf(work));
  return best;
}

void printListings() {
  ScratchFolder folder("zozizavi-bench-listing");
  char name[32];
  // 7919 shares no factor with 100,000, so the remainders are a shuffled list without repeats: i =
  // 1 gives 7919 and i = 13 gives 2947. Each pass therefore makes a new file, even if case is
  // ignored.
  for (int i = 0; i < ListedEntries; ++i) {
    // Mixed case, so that the sort's case folding has work to do.
    std::snprintf(name, sizeof name, i % 2 == 0 ? "R%06d.ZRV" : "r%06d.zrv", (i * 7919) % ListedEntries);
    makeEmptyFile(name);
  }
  const double all = bestOfThree([](Console& console) { listFiles(console); });
  const double dir = bestOfThree([](Console& console) { runShellCommand(console, "DIR *.ZRV"); });
  std::printf("  %-52s %8.0f ms   target <= 300 ms: %s\n",
              "listing of 100,000 entries (choice 11)", all, all <= 300 ? "met" : "NOT MET");
  std::printf("  %-52s %8.0f ms   (each entry listed with its size and time)\n",
              "DIR *.ZRV of the same 100,000 (choices 8, 9)", dir);
}

int fsyncCalls = 0;

// The flushes of one quit after every robot changed, counted through the seam.
int flushesOfAQuit(RobotWorkspace& workspace, std::int16_t armor, VersionKeeper& versions) {
  // Successive calls must pass different armor values, or the robots would not have changed since
  // the last save.
  for (int n = 1; n <= workspace.robotCount; ++n) workspace.robot(n).hardware.armor = armor;
  std::vector<WorkspaceSaveFailure> failures;
  {
    // The block ends the override's life before the result is looked at; the failures are declared
    // outside to outlast it.
    FileSystemCallsOverride counting;
    fsyncCalls = 0;
    counting.calls().fsync = [](int fd) {
      ++fsyncCalls;
      // Hands the call on to the system's table, so that counting does not replace the flush.
      return systemFileCalls().fsync(fd);
    };
    failures = saveEveryWorkspaceFile(workspace, versions);
  }
  if (!failures.empty()) throw std::runtime_error(std::string("quit failed: ") + failures.front().failure.what());
  return fsyncCalls;
}

void printQuitFlushes() {
  ScratchFolder folder("zozizavi-bench-quit");
  const std::string state = (folder.path() / "state").string();
  // Set before the first save. The final 1 overwrites a value the user's environment already has.
  setenv("XDG_STATE_HOME", state.c_str(), 1);
  VersionKeeper versions{VersionKeeping::BestEffort, LargestRecordBytes, {}, {}};
  RobotWorkspace workspace;
  workspace.robotCount = RobotCapacity;
  for (int n = 1; n <= RobotCapacity; ++n) workspace.robot(n) = Robot{DefaultProgram, StandardHardware};
  // The files there first, so that the quits counted replace them; one that failed would
  // leave nothing to count.
  if (const std::vector<WorkspaceSaveFailure> failures = saveEveryWorkspaceFile(workspace, versions);
      !failures.empty()) {
    throw std::runtime_error(std::string("first save failed: ") + failures.front().failure.what());
  }
  // The first quit also pays for making the history folder, so it is printed only for comparison;
  // the second is held against the target.
  const int first = flushesOfAQuit(workspace, 110, versions);
  const int later = flushesOfAQuit(workspace, 120, versions);
  std::printf("  %-52s %8d      target <= 14: %s (%d when the quit makes the history folder)\n",
              "syncs of a quit of six changed robots", later, later <= 14 ? "met" : "NOT MET",
              first);
}

// The stat-family calls of one run of the program under strace, or -1 without strace.
long statCallsOf(const std::vector<std::string>& arguments) {
  const std::string report = "strace-report.txt";
  const pid_t child = fork();
  if (child == 0) {
    // -f follows child processes, -c counts instead of listing calls, and -o keeps the table apart
    // from the tool's own output. The report's relative name works for both processes because they
    // share the scratch folder.
    std::vector<std::string> all = {"strace", "-f", "-c", "-o", report, "-e",
                                    "trace=stat,lstat,fstat,newfstatat,statx"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of all, which must not change from here until execvp;
    // the closing null ends the list.
    for (std::string& argument : all) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    execvp("strace", argv.data());
    // Reached only when strace could not be started; the parent takes 127 as that sign. _exit
    // leaves out the exit handlers and the flushing of output buffers copied from the parent.
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 127) return -1;
  // The last line sums up: "% time, seconds, usecs/call, calls, errors, total".
  std::ifstream in(report);
  long calls = -1;
  for (std::string line; std::getline(in, line);) {
    std::istringstream text(line);
    std::vector<std::string> words;
    for (std::string word; text >> word;) words.push_back(word);
    // The errors column can be blank, so the line has five or six words, but the calls stay
    // fourth: "100.00 0.000120 1 85 total" gives 85. Without such a line the result stays -1.
    if (words.size() >= 5 && words.back() == "total") calls = std::atol(words[3].c_str());
  }
  return calls;
}

void printCheckStats() {
  ScratchFolder folder("zozizavi-bench-check");
  const std::string record = robotRecordText(Robot{DefaultProgram, StandardHardware});
  std::vector<std::string> files;
  for (int i = 0; i < CheckedFiles; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "R%d.ZRV", i);
    files.emplace_back(name);
    std::ofstream(files.back(), std::ios::binary) << record;
  }
  std::vector<std::string> one = {ZOZIZAVI_CHECK_BINARY, files.front()};
  std::vector<std::string> all = {ZOZIZAVI_CHECK_BINARY};
  all.insert(all.end(), files.begin(), files.end());
  // Two runs, on 1 file and on 200, differ by 199 files. With 30 and 229 calls the figure is 199 /
  // 199 = 1.00 per file.
  const long single = statCallsOf(one);
  const long many = statCallsOf(all);
  if (single < 0 || many < 0) {
    std::printf("  %-52s %8s      (strace is not installed: not measured)\n",
                "zozizavi-check, stat calls per file", "-");
    return;
  }
  // What the program makes once, whatever it checks (the loader's, the locale's), drops out.
  const double perFile = static_cast<double>(many - single) / (CheckedFiles - 1);
  std::printf("  %-52s %8.2f      target <= 1.5: %s (strace -c, %d files named)\n",
              "zozizavi-check, stat calls per file", perFile, perFile <= 1.5 ? "met" : "NOT MET",
              CheckedFiles);
  // A workspace: the max file and six robots, each name first looked at for a save that was
  // cut short, as the editor's start does.
  fs::create_directory("ws");
  std::ofstream("ws/ZRVMAX.DAT", std::ios::binary) << "6\r\n";
  for (int n = 1; n <= RobotCapacity; ++n) {
    std::ofstream("ws/" + workspaceFileName(n), std::ios::binary) << record;
  }
  // The single run holds the fixed cost plus one file's calls, so 1 is added back for that file,
  // counting it as one call. With 30 calls for the single run and 36 here, (36 - 30 + 1) / 7 gives
  // 1.00.
  const long workspace = statCallsOf({ZOZIZAVI_CHECK_BINARY, "ws"});
  std::printf("  %-52s %8.2f      (the max file and six robots)\n",
              "zozizavi-check of a workspace, stat calls per file",
              static_cast<double>(workspace - single + 1) / (RobotCapacity + 1));
}

}  // namespace

void printFileCosts() {
  std::printf("the file side (in this process through the program's own code, or the tool "
              "under strace):\n");
  printListings();
  printQuitFlushes();
  printCheckStats();
  std::printf("\n");
}
