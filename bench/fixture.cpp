/*
 * Builds the folders the benchmark runs in and works out what the screens must show for them. One
 * generated program and one set of hardware values go into six equal robot records and a table of
 * descriptions, and the finished folder is then copied three times. The functions for expected
 * rows read the same program and hardware values, so files and expectations agree as long as the
 * fixture is not changed after it is made. Everything lies under one root, which the caller has to
 * remove.
 */
#include "fixture.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "codes/instruction_codes.h"
#include "console/text/number_text.h"
#include "workspace/hardware_limits.h"

namespace {

// Every code that describes as an instruction other than the self-destruct, so that no
// move rings the bell or changes the description's colour.
std::vector<int> plainCodes() {
  std::vector<int> codes;
  for (int code = 0; code <= 269; ++code) {
    if (describeInstruction(static_cast<InstructionCode>(code)).kind == DescriptionKind::Plain) {
      codes.push_back(code);
    }
  }
  return codes;
}

// A fixed mixture: each cell draws from the plain codes with a small linear congruential
// generator, so every run and every machine gets the same program.
RobotProgram fixtureProgram() {
  // The program depends on the length and order of this list as well as on the seed: one code more
  // or less changes nearly every cell. The list must not be empty, since its size is the divisor
  // below.
  const std::vector<int> codes = plainCodes();
  RobotProgram program{};
  std::uint32_t state = 20261221;
  for (int x = 1; x <= ProgramColumns; ++x) {
    for (int y = 1; y <= ProgramRows; ++y) {
      state = state * 1664525u + 1013904223u;
      // The unsigned state wraps at 32 bits by design. The lowest bits of such a generator repeat
      // quickly, the very last one flipping at each step, so eight are shifted away before the
      // remainder is taken.
      program.at(x, y) = static_cast<InstructionCode>(codes[(state >> 8) % codes.size()]);
    }
  }
  return program;
}

std::string trimmed(std::string text) {
  // For a text of blanks only, find_last_not_of finds nothing and the result is empty; "AB  " has
  // its last letter at 1 and keeps 2 characters.
  const auto end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

void writeText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // One test at the end covers a failed open too, since writing to an unopened stream leaves it
  // failed.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string recordText(const RobotProgram& program, const HardwareSettings& hardware) {
  std::string text;
  for (int x = 1; x <= ProgramColumns; ++x) {
    for (int y = 1; y <= ProgramRows; ++y) text += std::to_string(program.at(x, y)) + "\r\n";
  }
  // The record's order is not the screen's: explosives come first here, while hardwareRows starts
  // with the chassis type.
  for (const int value : {hardware.explosives, hardware.chassisType, hardware.weaponType,
                          hardware.heatSinks, hardware.armor}) {
    text += std::to_string(value) + "\r\n";
  }
  return text;
}

// Places text on an 80-column row from column (counted from 1).
void place(std::string& row, int column, std::string_view text) {
  // Column must be at least 1. A short row is filled up with blanks, and text already there is
  // overwritten, not moved: text for column 45 on a row of 28 characters first gets 16 blanks.
  const auto at = static_cast<std::size_t>(column - 1);
  if (row.size() < at + text.size()) row.resize(at + text.size(), ' ');
  for (std::size_t i = 0; i < text.size(); ++i) row[at + i] = text[i];
}

}  // namespace

Fixture makeFixture() {
  Fixture fixture;
  std::string pattern = (std::filesystem::temp_directory_path() / "zozizavi-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
  }
  fixture.root = pattern;
  fixture.folder = fixture.root / "work";
  std::filesystem::create_directory(fixture.folder);
  fixture.program = fixtureProgram();
  // Every value away from its limits, so that each step changes the screen.
  fixture.hardware.chassisType = 3;
  fixture.hardware.weaponType = 3;
  fixture.hardware.heatSinks = 10;
  fixture.hardware.explosives = 10;
  fixture.hardware.armor = 100;

  writeText(fixture.folder / "ZRVMAX.DAT", std::to_string(RobotCapacity) + "\r\n");
  const std::string record = recordText(fixture.program, fixture.hardware);
  for (int robot = 1; robot <= RobotCapacity; ++robot) {
    writeText(fixture.folder / ("ZARVDAT" + std::to_string(robot) + ".DAT"), record);
  }
  std::string descriptions;
  for (int x = 1; x <= ProgramColumns; ++x) {
    for (int y = 1; y <= ProgramRows; ++y) {
      descriptions += describeInstruction(fixture.program.at(x, y)).text + "\n";
    }
  }
  writeText(fixture.folder / "REFERENCE.TXT", descriptions);
  // The copies come last because they take the folder as it stands; a file written to it later
  // would be missing from them.
  fixture.secondFolder = fixture.root / "second";
  std::filesystem::copy(fixture.folder, fixture.secondFolder);
  fixture.thirdFolder = fixture.root / "third";
  std::filesystem::copy(fixture.folder, fixture.thirdFolder);
  fixture.fourthFolder = fixture.root / "fourth";
  std::filesystem::copy(fixture.folder, fixture.fourthFolder);
  return fixture;
}

// Errors are dropped, so cleaning up does not throw.
void removeFixture(const Fixture& fixture) {
  std::error_code ignored;
  std::filesystem::remove_all(fixture.root, ignored);
}

std::string descriptionRowText(const Fixture& fixture, int x, int y) {
  return trimmed(describeInstruction(fixture.program.at(x, y)).text);
}

std::array<std::string, 6> hardwareRows(const HardwareSettings& hardware, int markedLine) {
  constexpr std::string_view Labels[5] = {
      "1-Chassis type:...........", "2-Weapon type:............", "3-Heat sinks:.............",
      "4-Explosives:.............", "5-Armor:..................",
  };
  const int values[5] = {hardware.chassisType, hardware.weaponType, hardware.heatSinks,
                         hardware.explosives, hardware.armor};
  std::array<std::string, 6> rows;
  for (int line = 1; line <= 5; ++line) {
    std::string& row = rows[static_cast<std::size_t>(line - 1)];
    place(row, 1, Labels[line - 1]);
    place(row, 26, numberText(values[line - 1]) + " ");
    // The marker goes in after the number and takes over the first character of its text; in the
    // other order the number would wipe it out. A markedLine outside 1 to 5 marks nothing.
    if (line == markedLine) place(row, 26, ">");
  }
  place(rows[1], 45, "Weight:" + numberText(static_cast<float>(computeWeight(hardware))));
  place(rows[2], 45, "Suggested max weight: 3200");
  place(rows[4], 45, "Heat dissipation:" +
                         numberText(static_cast<float>(computeHeatDissipation(hardware))));
  // The sixth row has no label, only this text on the right.
  place(rows[5], 45, "heat generated:" + numberText(static_cast<int>(hardware.weaponType)));
  for (std::string& row : rows) row = trimmed(row);
  return rows;
}
