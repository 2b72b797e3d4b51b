/*
 * Times the editor's start in the fixture's folder, fills the folder with numbered extra files,
 * times it again and deletes the extras. Both figures are medians over the same number of starts,
 * so they compare directly. The print function turns them into one line with their ratio, or 0
 * when the base figure is not positive.
 */
#include "crowded_folder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sessions.h"

namespace {

// Needs at least one value, as middle - 1 would wrap round on an empty vector; hence starts must
// be 1 or more.
double medianOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double medianStartUp(const Fixture& fixture, int starts) {
  std::vector<double> times;
  for (int i = 0; i < starts; ++i) times.push_back(measureStartUp(Subject::Editor, fixture));
  return medianOf(times);
}

// Names no workspace name matches in any letter case.
std::filesystem::path otherFile(const Fixture& fixture, int n) {
  char name[32];
  std::snprintf(name, sizeof name, "other%05d.txt", n);
  return fixture.folder / name;
}

}  // namespace

CrowdedStartUp measureCrowdedStartUp(const Fixture& fixture, int starts, int otherFiles) {
  CrowdedStartUp figures;
  figures.otherFiles = otherFiles;
  figures.besideNoneMs = medianStartUp(fixture, starts);
  // Each stream is a temporary closed at the end of its statement, so no descriptors pile up.
  for (int n = 0; n < otherFiles; ++n) std::ofstream(otherFile(fixture, n)) << n << "\r\n";
  figures.besideManyMs = medianStartUp(fixture, starts);
  for (int n = 0; n < otherFiles; ++n) std::filesystem::remove(otherFile(fixture, n));
  return figures;
}

void printCrowdedStartUp(const CrowdedStartUp& figures) {
  const double ratio = figures.besideNoneMs > 0 ? figures.besideManyMs / figures.besideNoneMs : 0;
  std::printf(
      "\nstart-up beside %d other files, against start-up beside none: %.1f ms against "
      "%.1f ms, %.2fx (target at most 2x)\n",
      figures.otherFiles, figures.besideManyMs, figures.besideNoneMs, ratio);
}
