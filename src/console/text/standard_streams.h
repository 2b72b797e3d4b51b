// The end of every program's output, as GNU tools end theirs: a write to standard output
// that failed (a full disk, a closed pipe) is said on standard error as
// "zozizavi-init: write error: No space left on device" and the program ends with its
// failure status, whatever it was printing; a failed write to standard error, which can
// tell nobody, gives the failure status alone.
#pragma once

#include <string_view>

// Flushes standard output (std::cout and stdout alike) and tells whether any write to it
// failed; when one did, says so on standard error once, as above.
[[nodiscard]] bool standardOutputFailed(std::string_view program);

// Makes the program's end check its outputs: once main returns or exit is called, a failed
// write to standard output or error ends the program with failureStatus instead of the
// status it gave. Call it first thing in main. program names the messages.
void checkOutputsAtExit(const char* program, int failureStatus = 1);
