// Every call of the file-call seam counted, so that a test can make the call numbered N fail
// (once, or it and every call after it, as a disk that has gone away), or kill the process
// at it, and see what the program does about it. Calls that let a descriptor or folder go still let it go when they
// are made to fail, so a failure leaks nothing.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <type_traits>

#include "console/files/file_system_calls.h"
#include "support/file_system_calls_override.h"

// What the counted calls do; a test sets it while a CountedCalls lives.
struct CallFaultPlan {
  int made = 0;             // calls made so far
  int failAt = 0;           // the call that fails, counted from 1; 0 for none
  bool fromThenOn = false;  // every call after failAt fails too
  int injected = 0;         // the errno a failing call sets
  int killAt = 0;           // the call the process is killed at (SIGKILL); 0 for none
};

inline CallFaultPlan& callFaultPlan() {
  static CallFaultPlan plan;
  return plan;
}

namespace counted_calls_detail {

template <auto Member, typename Signature, bool Releases>
struct Counted;

template <auto Member, typename Result, typename... Args, bool Releases>
struct Counted<Member, Result (*)(Args...), Releases> {
  static Result call(Args... args) {
    CallFaultPlan& plan = callFaultPlan();
    const int number = ++plan.made;
    if (number == plan.killAt) ::kill(::getpid(), SIGKILL);
    const bool fails =
        plan.failAt != 0 && (number == plan.failAt || (plan.fromThenOn && number > plan.failAt));
    if (!fails) return (systemFileCalls().*Member)(args...);
    if constexpr (Releases) (systemFileCalls().*Member)(args...);
    errno = plan.injected;
    if constexpr (std::is_pointer_v<Result>) {
      return nullptr;
    } else {
      return -1;
    }
  }
};

}  // namespace counted_calls_detail

// While it lives every call of the seam goes through the plan; the real calls come back
// when it goes.
class CountedCalls {
 public:
  CountedCalls() {
    FileSystemCalls& calls = seam_.calls();
#define ZOZIZAVI_COUNT(field, releases)                                                      \
  calls.field = counted_calls_detail::Counted<&FileSystemCalls::field,                       \
                                              decltype(FileSystemCalls::field), releases>::call
    ZOZIZAVI_COUNT(open, false);
    ZOZIZAVI_COUNT(openat, false);
    ZOZIZAVI_COUNT(read, false);
    ZOZIZAVI_COUNT(write, false);
    ZOZIZAVI_COUNT(pread, false);
    ZOZIZAVI_COUNT(pwrite, false);
    ZOZIZAVI_COUNT(fsync, false);
    ZOZIZAVI_COUNT(fchmod, false);
    ZOZIZAVI_COUNT(fchown, false);
    ZOZIZAVI_COUNT(fstat, false);
    ZOZIZAVI_COUNT(fallocate, false);
    ZOZIZAVI_COUNT(ftruncate, false);
    ZOZIZAVI_COUNT(close, true);
    ZOZIZAVI_COUNT(stat, false);
    ZOZIZAVI_COUNT(lstat, false);
    ZOZIZAVI_COUNT(readlink, false);
    ZOZIZAVI_COUNT(mayWrite, false);
    ZOZIZAVI_COUNT(rename, false);
    ZOZIZAVI_COUNT(unlink, false);
    ZOZIZAVI_COUNT(opendir, false);
    ZOZIZAVI_COUNT(readdir, false);
    ZOZIZAVI_COUNT(closedir, true);
    ZOZIZAVI_COUNT(renameNoReplace, false);
    ZOZIZAVI_COUNT(mkdir, false);
    ZOZIZAVI_COUNT(link, false);
    ZOZIZAVI_COUNT(flock, false);
    ZOZIZAVI_COUNT(statvfs, false);
    ZOZIZAVI_COUNT(fstatat, false);
    ZOZIZAVI_COUNT(unlinkat, false);
    ZOZIZAVI_COUNT(renameat, false);
    ZOZIZAVI_COUNT(fdopendir, false);
#undef ZOZIZAVI_COUNT
  }

 private:
  FileSystemCallsOverride seam_;
};
