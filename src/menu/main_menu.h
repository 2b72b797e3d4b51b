// Start-up, the main menu loop, quit and the error trap.
#pragma once

#include <string>

class Console;
struct VersionKeeper;

struct RunOutcome {
  int exitStatus = 0;
  // One line for standard error once the terminal is given back; empty for none.
  std::string message;
};

// Reads the workspace, runs the menu until the user quits and says how the run ended.
// A Ctrl+C break passes through as ProgramBreak. The files the session replaces keep their
// earlier versions in versions, which also gathers what the start left alone; without it
// no version is kept.
RunOutcome startUp(Console& console, VersionKeeper& versions);

// Whether the current folder holds a workspace at all: the max file or any robot file
// ZARVDAT1.DAT to ZARVDAT6.DAT, in any letter case. Without one there is nothing to edit.
// A name not on disk as written needs the folder's listing: one that fails raises its error.
bool folderHoldsWorkspace();
