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
