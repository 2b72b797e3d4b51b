// One benchmarked program at a time under the end-to-end harness: its start-up, a session
// of grid moves (and for the editor hardware keys), its memory, a storm of resizes and a
// long paste, each key timed from the moment it is sent to the settled screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "e2e/process_probe.h"
#include "fixture.h"

// The reference with the runtime is the same program, linked to load the C++ runtime too.
// The editor with the key panel is the editor in a window of 120 x 40, where its key panel
// shows beside the screen; the editor on xterm runs under TERM=xterm (8 colours, bright as
// bold) rather than the harness's xterm-256color, the editor on a VT100 under TERM=vt100 (no
// colours, no way to hide the cursor, no column or row address). They make grid moves only.
enum class Subject {
  Editor, Reference, ReferenceWithRuntime, EditorWithKeyPanel, EditorOnXterm, EditorOnVt100
};

// How much work one session does.
struct Workload {
  int startUps = 15;
  int movesPerAxis = 100;     // Left/Right moves, then as many Up/Down moves
  int hardwareKeysEach = 100; // marker moves and as many value steps
  int resizes = 1000;
  std::size_t pasteBytes = 100 * 1024;
};

struct KeyRecord {
  std::uint64_t bytes = 0;
  double ms = 0;              // from the key to the screen showing its effect
  bool showedEffect = true;   // false: the program went back to waiting with the screen wrong
  int minimumBytes = 0;       // the fewest bytes the screen change needs
};

struct ResizeFigures {
  std::uint64_t oneResizeBytes = 0;  // what a single resize redraws
  std::uint64_t burstBytes = 0;
  double burstMs = 0;                // from the first resize to the settled screen
  bool showedEffect = true;
};

struct SessionFigures {
  std::vector<KeyRecord> leftRight;
  std::vector<KeyRecord> upDown;
  std::vector<KeyRecord> markerMoves;  // the editor only
  std::vector<KeyRecord> valueSteps;   // the editor only
  MemoryFigures memory;
  ResizeFigures resize;
  double pasteMs = 0;
  // The editor's bytes up to its first screen, the menu (the terminal's set-up included),
  // and the fewest that draw that screen's content on a blank one.
  std::uint64_t firstFrameBytes = 0;
  int firstFrameMinimum = 0;
  // Rows 1 to 23 of the grid screen as first drawn, to check that both show the same.
  std::vector<std::string> gridRows;
};

std::string subjectBinary(Subject subject);

// Milliseconds from starting the program to its first screen: the editor's menu with its
// "CHOICE? " prompt, the reference's grid.
double measureStartUp(Subject subject, const Fixture& fixture);
// One session of each subject, in that order; their grid moves alternate key by key.
std::vector<SessionFigures> runSessions(const std::vector<Subject>& subjects,
                                        const Fixture& fixture, const Workload& workload);
