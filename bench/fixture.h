// The benchmark's fixture: a folder of six robots whose first robot has a program of mixed
// one-, two- and three-digit codes, the reference program's table of their descriptions,
// and what the grid and hardware screens must show for a given cursor or marker.
#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "workspace/workspace.h"

struct Fixture {
  std::filesystem::path root;    // removed with the fixture
  std::filesystem::path folder;  // where both programs run
  // The same files again, for a second editor at the same time: an editor locks its folder.
  std::filesystem::path secondFolder;
  std::filesystem::path thirdFolder;
  std::filesystem::path fourthFolder;
  RobotProgram program;
  HardwareSettings hardware;
};

// Makes the folder under the temporary folder; throws when it cannot.
Fixture makeFixture();
void removeFixture(const Fixture& fixture);

// Screen rows and columns, counted from 1, of cell (x, y) and its first digit.
constexpr int gridRow(int y) { return 2 * y + 4; }
constexpr int gridDigitColumn(int x) { return 4 * x + 1; }
constexpr int DescriptionRow = 23;

// The description row of cell (x, y) as the screen shows it, right-trimmed.
std::string descriptionRowText(const Fixture& fixture, int x, int y);

// Rows 2 to 7 of the hardware screen, right-trimmed, for these values and this marked line.
std::array<std::string, 6> hardwareRows(const HardwareSettings& hardware, int markedLine);
