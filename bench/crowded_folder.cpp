/*
 * Times the editor's start in the fixture's folder before and after more files are put there, and
 * prints the ratio of the two medians. Both measures work in the same shared folder and take their
 * own files out again at the end, so that a later measure does not start beside them. The planted
 * one first needs the right to give files away and hands back untouched figures without it, which
 * its printing function reads as not measured.
 */
#include "crowded_folder.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sessions.h"

namespace {

// Takes a copy, so the sort leaves the caller's order alone. The list must not be empty, since
// middle - 1 would wrap round. For 5, 1, 9, 3 the sorted middle pair is 3 and 5, giving 4.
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

// The n-th planted name: a journal name and a temporary of an ended writer in turn.
std::filesystem::path plantedName(const Fixture& fixture, int n) {
  // The number n is part of both patterns, so no two names clash: 4 gives ".zozizavi-journal.1.4"
  // and 5 gives ".ZARVDAT1.DAT.999999.5.tmp".
  const std::string name = n % 2 == 0 ? ".zozizavi-journal.1." + std::to_string(n)
                                      : ".ZARVDAT1.DAT.999999." + std::to_string(n) + ".tmp";
  return fixture.folder / name;
}

// Plants names up to count (those below from are there already), each a file of user 65534.
bool plant(const Fixture& fixture, int from, int count) {
  for (int n = from; n < count; ++n) {
    const std::filesystem::path path = plantedName(fixture, n);
    // The unnamed stream closes at the end of this statement, so the text is written before the
    // file changes owner.
    std::ofstream(path) << "planted\n";
    if (::chown(path.c_str(), 65534, 65534) != 0) return false;
  }
  return true;
}

}  // namespace

PlantedStartUp measurePlantedStartUp(const Fixture& fixture, int starts, int fewer) {
  PlantedStartUp figures;
  if (::geteuid() != 0) return figures;
  const int more = 4 * fewer;
  if (plant(fixture, 0, fewer)) {
    figures.besideFewerMs = medianStartUp(fixture, starts);
    if (plant(fixture, fewer, more)) {
      figures.besideMoreMs = medianStartUp(fixture, starts);
      // Set last, once both medians exist: a planting that fails halfway leaves it 0.
      figures.fewer = fewer;
    }
  }
  // Goes through the full range even if planting stopped early; remove just returns false for a
  // name that is not there.
  for (int n = 0; n < more; ++n) std::filesystem::remove(plantedName(fixture, n));
  return figures;
}

void printPlantedStartUp(const PlantedStartUp& figures) {
  if (figures.fewer == 0) {
    std::printf("\nstart-up beside planted names: not measured (needs root to plant them)\n");
    return;
  }
  const double ratio = figures.besideFewerMs > 0 ? figures.besideMoreMs / figures.besideFewerMs : 0;
  // Growth with the square of the number would show as about 16x, well clear of the 5x limit.
  std::printf(
      "start-up beside %d names another user planted, against beside %d: %.1f ms against "
      "%.1f ms, %.2fx (target at most 5x: linear growth gives 4x)\n",
      4 * figures.fewer, figures.fewer, figures.besideMoreMs, figures.besideFewerMs, ratio);
}

CrowdedStartUp measureCrowdedStartUp(const Fixture& fixture, int starts, int otherFiles) {
  CrowdedStartUp figures;
  figures.otherFiles = otherFiles;
  figures.besideNoneMs = medianStartUp(fixture, starts);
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
