// The guard every test that fakes system calls holds: it keeps the table of calls in use and
// puts it back when it goes, so that a failed assertion in between (which leaves the test
// early) never leaves fake calls in place for the tests that follow.
#pragma once

#include "console/files/file_system_calls.h"

class FileSystemCallsOverride {
 public:
  FileSystemCallsOverride() : saved_(fileSystemCalls()) {}
  ~FileSystemCallsOverride() { fileSystemCalls() = saved_; }
  FileSystemCallsOverride(const FileSystemCallsOverride&) = delete;
  FileSystemCallsOverride& operator=(const FileSystemCallsOverride&) = delete;

  // The table in use, for the test to change entries of.
  FileSystemCalls& calls() { return fileSystemCalls(); }

 private:
  FileSystemCalls saved_;
};
