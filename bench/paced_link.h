// The editor at the end of a slow serial line: grid moves held at 30 keys a second or sent
// in one burst, while the harness's terminal takes the editor's bytes at the line's pace
// (the harness's paced link), with flow control (the editor's writes wait while the line is
// busy) or without (the backlog waits where the editor cannot see it). What the user sees:
// how long the screen goes on changing after the last key, how many frames it shows for the
// keys, and whether every key was taken.
#pragma once

#include <string>
#include <vector>

#include "fixture.h"

struct PacedLinkFigures {
  std::string robot;       // "the fixture's robot 1" or "a randomized robot 1"
  int baud = 0;
  bool flowControl = true; // the editor's writes wait while the line is busy
  bool burst = false;      // all keys in one write, or one every 1/30 s
  int keys = 0;
  double lagSeconds = 0;   // from the last key until the screen stopped changing
  int framesShown = 0;     // places of the grid's cursor cell the screen showed
  int keysLost = 0;        // moves the final screen is short of
  double bytesPerKey = 0;
};

std::vector<PacedLinkFigures> measurePacedLink(const Fixture& fixture, bool quick);
void printPacedLink(const std::vector<PacedLinkFigures>& figures);
