// Start-up in a crowded folder: the editor's start to its menu in the workspace folder
// beside many files that are none of the workspace's, against the same start beside none.
// The start looks up each workspace name in any letter case; its cost should not grow with
// the folder.
#pragma once

#include "fixture.h"

struct CrowdedStartUp {
  int otherFiles = 0;
  double besideNoneMs = 0;  // medians of the starts
  double besideManyMs = 0;
};

CrowdedStartUp measureCrowdedStartUp(const Fixture& fixture, int starts, int otherFiles);

// The figure's line of the report, with its target of at most 2x.
void printCrowdedStartUp(const CrowdedStartUp& figures);

// Start-up beside names another user planted: journal names and temporaries of the writer's
// pattern, fewer and then four times as many. Each is looked at and named once, and the lines
// about them summed up: the start must grow with the number of names, not with its square.
struct PlantedStartUp {
  int fewer = 0;  // planted names in the first measure; four times as many in the second
  double besideFewerMs = 0;
  double besideMoreMs = 0;
};

// Nothing is measured (fewer stays 0) where the benchmark cannot give files to another user.
PlantedStartUp measurePlantedStartUp(const Fixture& fixture, int starts, int fewer);

// The figure's line: the growth from the fewer to four times as many, at most 5x.
void printPlantedStartUp(const PlantedStartUp& figures);
