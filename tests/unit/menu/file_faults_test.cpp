// Every call of the file-call seam made while quitting (the workspace save), saving a robot
// program and exporting a bare program fails in turn, with a full disk, a device error and
// a refusal: each file then holds all of its old or all of its new content, no temporary is
// left, the code of the failure comes out and the same command succeeds when tried again.
// The cases cover new files and existing ones, replaced by rename and rewritten in place
// (a file with a second name; another owner's file when the owner cannot be given). The
// same commands are killed at every call in turn: the next start completes what a rewrite
// in place left half done, and each file is again all old or all new.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "console/files/file_system_calls.h"
#include "console/files/temporary_files.h"
#include "console/journal/rewrite_journal.h"
#include "console/text/error_code.h"
#include "exchange/file_commands.h"
#include "session/session.h"
#include "support/counted_calls.h"
#include "support/error_of.h"
#include "support/no_versions.h"
#include "support/program_bytes.h"
#include "support/scripted_session.h"
#include "support/scripted_terminal.h"
#include "support/state_folder.h"
#include "support/temp_folder.h"
#include "workspace/file_names.h"
#include "workspace/robot_records.h"
#include "workspace/workspace.h"

namespace {

namespace fs = std::filesystem;

Robot patternedRobot(int seed) {
  Robot robot;
  for (int x = 1; x <= ProgramColumns; ++x) {
    for (int y = 1; y <= ProgramRows; ++y) {
      robot.program.at(x, y) = static_cast<InstructionCode>(seed * 1000 - x * 10 - y);
    }
  }
  robot.hardware = {.chassisType = 2, .weaponType = 1, .heatSinks = 4, .explosives = 0,
                    .armor = static_cast<std::int16_t>(seed)};
  return robot;
}

std::string recordBytes(const Robot& robot) {
  std::string bytes;
  for (int x = 1; x <= ProgramColumns; ++x) {
    for (int y = 1; y <= ProgramRows; ++y) bytes += std::to_string(robot.program.at(x, y)) + "\r\n";
  }
  const HardwareSettings& h = robot.hardware;
  for (const int value : {h.explosives, h.chassisType, h.weaponType, h.heatSinks, h.armor}) {
    bytes += std::to_string(value) + "\r\n";
  }
  return bytes;
}

// How the old file stands in the folder before the command.
enum class OldFile {
  None,      // the command makes a new file
  Replaced,  // a plain file, replaced by rename
  Linked,    // a file with a second name, rewritten in place
  Foreign,   // someone else's file: replaced when the owner can be given, else in place
};

struct FaultCase {
  std::string label;
  OldFile old;
  // What the command writes; for the quit two workspace files.
  std::vector<std::string> files;
  std::function<void(Session&, ScriptedTerminal&)> run;
};

// Old contents shorter and longer than the new ones, so the rewrite in place both grows and
// shrinks a file; the short one ends without a line end, so that new bytes written behind
// it would join its last item.
std::string oldContentOf(std::size_t index) {
  return index % 2 == 0 ? std::string("1,2,3") : std::string(9000, '5') + "\r\n";
}

void quit(Session& session, ScriptedTerminal&) { saveWorkspace(session.workspace, noVersionsKept()); }
void save(Session& session, ScriptedTerminal& terminal) {
  terminal.type("2\rKEEP\r");
  saveRobotProgram(session);
}
void exportGrid(Session& session, ScriptedTerminal& terminal) {
  terminal.type("1\rGRID\r");
  exportBareProgram(session);
}

std::vector<FaultCase> faultCases() {
  std::vector<FaultCase> cases;
  const std::vector<std::string> workspaceFiles{"ZARVDAT1.DAT", "ZARVDAT2.DAT"};
  for (const auto& [old, label] : {std::pair{OldFile::None, "New"},
                                   std::pair{OldFile::Replaced, "Replaced"},
                                   std::pair{OldFile::Linked, "InPlace"},
                                   std::pair{OldFile::Foreign, "OtherOwner"}}) {
    cases.push_back({std::string("Quit") + label, old, workspaceFiles, quit});
    cases.push_back({std::string("Save") + label, old, {"KEEP.ZRV"}, save});
    cases.push_back({std::string("Export") + label, old, {"GRID.MOX"}, exportGrid});
  }
  return cases;
}

std::vector<std::string> temporariesIn(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename();
    if (name.ends_with(".tmp") || name.starts_with(".zozizavi-journal.")) found.push_back(name);
  }
  return found;
}

class FileFaults : public ::testing::TestWithParam<FaultCase>, protected ScriptedSession {
 protected:
  FileFaults() {
    session.workspace.robotCount = 2;
    session.workspace.robot(1) = patternedRobot(1);
    session.workspace.robot(2) = patternedRobot(2);
  }

  void makeOldFiles() {
    if (GetParam().old == OldFile::None) return;
    for (std::size_t i = 0; i < GetParam().files.size(); ++i) {
      const std::string& name = GetParam().files[i];
      folder.write(name, oldContentOf(i));
      if (GetParam().old == OldFile::Linked) fs::create_hard_link(name, "LINK" + std::to_string(i));
      if (GetParam().old == OldFile::Foreign && ::geteuid() == 0) {
        ASSERT_EQ(::chown(name.c_str(), 4321, 4321), 0);
      }
    }
  }

  std::string newContentOf(const std::string& name) const {
    if (name == "GRID.MOX") return bareProgramBytes(session.workspace.robot(1).program);
    if (name == "KEEP.ZRV") return recordBytes(session.workspace.robot(2));
    return recordBytes(session.workspace.robot(name == "ZARVDAT1.DAT" ? 1 : 2));
  }

  void emptyFolder() const {
    for (const auto& entry : fs::directory_iterator(folder.path())) fs::remove_all(entry.path());
  }

  // The calls the command makes when nothing fails.
  int callsOfACleanRun() {
    makeOldFiles();
    {
      const CountedCalls seam;
      callFaultPlan() = {};
      GetParam().run(session, terminal);
    }
    const int count = callFaultPlan().made;
    for (const std::string& name : GetParam().files) {
      EXPECT_EQ(folder.read(name), newContentOf(name)) << name;
    }
    emptyFolder();
    return count;
  }

  // Each file holds all of its old or all of its new bytes, a second name of it the same;
  // nothing else is left in the folder unless leftoversAllowed.
  void expectWholeFiles(bool succeeded, bool leftoversAllowed = false) {
    for (std::size_t i = 0; i < GetParam().files.size(); ++i) {
      const std::string& name = GetParam().files[i];
      const std::string bytes = fs::exists(name) ? folder.read(name) : std::string();
      const std::string old = GetParam().old == OldFile::None ? std::string() : oldContentOf(i);
      if (succeeded) {
        EXPECT_EQ(bytes, newContentOf(name)) << name;
      } else {
        EXPECT_TRUE(bytes == old || bytes == newContentOf(name)) << name << " holds " << bytes.size()
                                                                   << " bytes";
      }
      if (GetParam().old == OldFile::Linked) {
        EXPECT_EQ(folder.read("LINK" + std::to_string(i)), bytes) << name << " lost its link";
      }
      if (GetParam().old == OldFile::Foreign && ::geteuid() == 0) {
        struct stat info;
        ASSERT_EQ(::stat(name.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, 4321u) << name << " changed its owner";
      }
    }
    if (!leftoversAllowed) {
      EXPECT_EQ(temporariesIn(folder.path()), std::vector<std::string>{});
      EXPECT_EQ(state.journalCount(), 0u);
    }
  }

  TempFolder folder;
  // Where a journal the folder refuses goes.
  StateFolder state;
};

int codeOf(int errnoValue) {
  switch (errnoValue) {
    case ENOSPC: return error::DiskFull;
    case EIO: return error::DeviceIoError;
    default: return error::PermissionDenied;
  }
}

TEST_P(FileFaults, EveryFailingCallLeavesWholeFilesAndTheCommandCanBeRepeated) {
  const int calls = callsOfACleanRun();
  ASSERT_GT(calls, 5);
  int failures = 0;
  for (int call = 1; call <= calls; ++call) {
    for (const int errnoValue : {ENOSPC, EIO, EACCES}) {
      SCOPED_TRACE("call " + std::to_string(call) + " fails with " + strerrordesc_np(errnoValue));
      makeOldFiles();
      int code = 0;
      {
        const CountedCalls seam;
        callFaultPlan() = {.failAt = call, .injected = errnoValue};
        code = errorOf([&] { GetParam().run(session, terminal); });
      }
      ASSERT_EQ(terminal.keysLeft(), 0u);
      if (code != 0) {
        ++failures;
        EXPECT_EQ(code, codeOf(errnoValue));
      }
      // A journal that could not be removed after its file was rewritten stays, whole, for
      // the next start, which completes the same content again.
      expectWholeFiles(code == 0, code != 0);
      for (const RecoveredRewrite& recovered : recoverInterruptedRewrites(GetParam().files)) {
        EXPECT_EQ(recovered.errorCode, 0) << recovered.file;
      }
      expectWholeFiles(code == 0);
      // Tried again with nothing failing, the command writes every file.
      EXPECT_EQ(errorOf([&] { GetParam().run(session, terminal); }), 0);
      expectWholeFiles(true);
      emptyFolder();
    }
  }
  // Most calls matter: a failure of each of them stops the command.
  EXPECT_GT(failures, calls);
}

// A kill at any call, then a start: the temporaries go, a journal left behind is completed,
// and every file holds all of its old or all of its new bytes.
TEST_P(FileFaults, AKillAtEveryCallThenAStartLeavesWholeFiles) {
  const int calls = callsOfACleanRun();
  int kills = 0;
  for (int call = 1; call <= calls; ++call) {
    SCOPED_TRACE("killed at call " + std::to_string(call));
    makeOldFiles();
    const pid_t child = ::fork();
    if (child == 0) {
      const CountedCalls seam;
      callFaultPlan() = {.killAt = call};
      errorOf([&] { GetParam().run(session, terminal); });
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (killed) ++kills;
    // What a start does before it reads anything.
    std::vector<std::string> leftAlone;
    removeStaleTemporaries(WrittenFiles, leftAlone);
    for (const RecoveredRewrite& recovered : recoverInterruptedRewrites(GetParam().files)) {
      EXPECT_EQ(recovered.errorCode, 0) << recovered.file;
    }
    expectWholeFiles(!killed);
    emptyFolder();
  }
  EXPECT_EQ(kills, calls);
}

INSTANTIATE_TEST_SUITE_P(Commands, FileFaults, ::testing::ValuesIn(faultCases()),
                         [](const auto& test) { return test.param.label; });

}  // namespace
