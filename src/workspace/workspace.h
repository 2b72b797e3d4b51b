// The robots in memory: a program grid of 16 x 9 instruction codes and five hardware
// numbers each, up to six robots, and the built-in default program.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "console/files/file_and_owner.h"

using InstructionCode = std::int16_t;

constexpr int ProgramColumns = 16;
constexpr int ProgramRows = 9;
constexpr int RobotCapacity = 6;

struct RobotProgram {
  // cells[X - 1][Y - 1]: column X 1 to 16 from the left, row Y 1 to 9 from the top.
  std::array<std::array<InstructionCode, ProgramRows>, ProgramColumns> cells{};

  InstructionCode& at(int x, int y) { return cells[x - 1][y - 1]; }
  InstructionCode at(int x, int y) const { return cells[x - 1][y - 1]; }
  bool operator==(const RobotProgram&) const = default;
};

struct HardwareSettings {
  std::int16_t chassisType = 0;
  std::int16_t weaponType = 0;
  std::int16_t heatSinks = 0;
  std::int16_t explosives = 0;
  std::int16_t armor = 0;
  bool operator==(const HardwareSettings&) const = default;
};

struct Robot {
  RobotProgram program;
  HardwareSettings hardware;
  bool operator==(const Robot&) const = default;
};

// A robot as a workspace file gave it at start, and which file that was.
struct RobotAsRead {
  Robot robot;
  std::optional<FileAndOwner> file;
};

struct RobotWorkspace {
  // Robots 1 to robotCount are loaded, shown, edited and saved; set once at start.
  int robotCount = 0;
  std::array<Robot, RobotCapacity> robots{};
  // Each robot as it was read from its workspace file at start (loadWorkspace), with the
  // file it came from; none for a robot no file gave. A robot still equal to it is
  // unchanged: a quit leaves its file as it is on disk, whatever that holds. A changed one
  // is written into another user's file only where it is still that very file.
  std::array<std::optional<RobotAsRead>, RobotCapacity> asRead{};

  // n from 1 to robotCount.
  Robot& robot(int n) { return robots[n - 1]; }
  const Robot& robot(int n) const { return robots[n - 1]; }
};

// Whether robot n differs from what its workspace file gave at start.
inline bool robotChangedSinceStart(const RobotWorkspace& workspace, int n) {
  const std::optional<RobotAsRead>& read = workspace.asRead[n - 1];
  return !read || read->robot != workspace.robot(n);
}

// Every cell 0 but 61, 53, 7 on row 1 and 17, 1 on row 2.
extern const RobotProgram DefaultProgram;

// The hardware a bare program import gives a robot, and the hardware of a new workspace.
constexpr HardwareSettings StandardHardware{.chassisType = 1, .weaponType = 3, .heatSinks = 3,
                                            .explosives = 2, .armor = 100};
