#include "process_probe.h"

#include <sys/syscall.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// A wait for input without a time limit: a blocking read, or a poll or select whose
// timeout is none (-1 or a null pointer). A wait with a limit is a timer still to run out.
bool waitsWithoutLimit(long number, const unsigned long long (&args)[6]) {
  if (number == SYS_read || number == SYS_readv) return true;
#ifdef SYS_poll
  if (number == SYS_poll) return static_cast<int>(args[2]) < 0;
#endif
#ifdef SYS_select
  if (number == SYS_select) return args[4] == 0;
#endif
  if (number == SYS_ppoll) return args[2] == 0;
  if (number == SYS_pselect6) return args[4] == 0;
  return false;
}

std::string procPath(pid_t pid, const char* file) {
  return "/proc/" + std::to_string(pid) + "/" + file;
}

std::string fileText(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The number after "name" on the line that starts with it, or -1.
long fieldOf(const std::string& text, const std::string& name) {
  std::size_t start = 0;
  while (start < text.size()) {
    if (text.compare(start, name.size(), name) == 0) {
      std::istringstream rest(text.substr(start + name.size(), 32));
      long value = -1;
      rest >> value;
      return value;
    }
    const auto end = text.find('\n', start);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return -1;
}

}  // namespace

std::optional<IoCounters> readIoCounters(pid_t pid) {
  const std::string text = fileText(procPath(pid, "io"));
  const long readBytes = fieldOf(text, "rchar:");
  const long writtenBytes = fieldOf(text, "wchar:");
  if (readBytes < 0 || writtenBytes < 0) return std::nullopt;
  return IoCounters{static_cast<std::uint64_t>(readBytes), static_cast<std::uint64_t>(writtenBytes)};
}

char processState(pid_t pid) {
  std::ifstream in(procPath(pid, "stat"));
  std::string text;
  std::getline(in, text);
  // The command name in parentheses may itself hold blanks and parentheses.
  const auto close = text.rfind(')');
  if (close == std::string::npos || close + 2 >= text.size()) return 0;
  return text[close + 2];
}

bool signalPending(pid_t pid) {
  const std::string status = fileText(procPath(pid, "status"));
  for (const char* pending : {"SigPnd:", "ShdPnd:"}) {
    const auto at = status.find(pending);
    if (at == std::string::npos) continue;
    const auto digits = status.find_first_not_of(" \t", at + std::strlen(pending));
    const auto end = status.find('\n', digits);
    if (status.substr(digits, end - digits).find_first_not_of('0') != std::string::npos) {
      return true;
    }
  }
  return false;
}

bool waitsForInput(pid_t pid) {
  // A signal sent but not yet taken (a resize) wakes it at once.
  if (processState(pid) != 'S' || signalPending(pid)) return false;
  std::ifstream in(procPath(pid, "syscall"));
  long number = -1;
  if (!(in >> number)) return true;
  unsigned long long args[6] = {};
  for (unsigned long long& arg : args) in >> std::hex >> arg;
  return waitsWithoutLimit(number, args);
}

MemoryFigures readMemoryFigures(pid_t pid) {
  return MemoryFigures{fieldOf(fileText(procPath(pid, "smaps_rollup")), "Private_Dirty:"),
                       fieldOf(fileText(procPath(pid, "status")), "VmHWM:")};
}
