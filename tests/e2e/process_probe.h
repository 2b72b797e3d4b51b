// What /proc tells about a running program: whether it is waiting or stopped, how many bytes
// it has read and written through system calls, and how much memory it holds.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>

struct IoCounters {
  std::uint64_t readBytes = 0;     // rchar
  std::uint64_t writtenBytes = 0;  // wchar
};

struct MemoryFigures {
  long privateDirtyKb = -1;   // Private_Dirty of smaps_rollup: the pages the process wrote
  long peakResidentKb = -1;   // VmHWM
};

std::optional<IoCounters> readIoCounters(pid_t pid);
// The state letter of /proc/PID/stat ('R' running, 'S' sleeping, 'T' stopped, ...); 0 when
// the process is gone.
char processState(pid_t pid);
// A signal has been sent to the process and not yet taken.
bool signalPending(pid_t pid);
// The process sleeps in a system call that waits for input without a time limit (read,
// poll, select), as far as /proc/PID/syscall tells (where that file cannot be read, the
// sleep alone counts), and no signal waits for it.
bool waitsForInput(pid_t pid);
MemoryFigures readMemoryFigures(pid_t pid);
