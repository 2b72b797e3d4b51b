// Standard output and error checked at the program's end. std::cout stops writing at its
// first failure and so leaves nothing in stdio's buffer for the last flush to fail on: its
// writes go through a buffer of ours that keeps the reason of that failure.
#include "console/text/standard_streams.h"

#include <stdio_ext.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <streambuf>

namespace {

const char* exitProgram = "";
int exitFailureStatus = 1;
int outputFailure = 0;  // the errno of the first failed write through std::cout

// std::cout's writes handed to stdout, in order with printf's, each failure noted.
class NotingOutputBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (std::fputc(c, stdout) != EOF) return c;
    noteFailure();
    return traits_type::eof();
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    const std::size_t written = std::fwrite(text, 1, static_cast<std::size_t>(count), stdout);
    if (written < static_cast<std::size_t>(count)) noteFailure();
    return static_cast<std::streamsize>(written);
  }
  int sync() override {
    if (std::fflush(stdout) == 0) return 0;
    noteFailure();
    return -1;
  }

 private:
  static void noteFailure() {
    if (outputFailure == 0) outputFailure = errno != 0 ? errno : EIO;
  }
};

void checkOutputs() {
  if (standardOutputFailed(exitProgram)) _exit(exitFailureStatus);
  if (std::fflush(stderr) != 0 || std::ferror(stderr)) _exit(exitFailureStatus);
}

}  // namespace

bool standardOutputFailed(std::string_view program) {
  std::cout.flush();
  errno = 0;
  const bool flushFailed = std::fflush(stdout) != 0;
  if (flushFailed && outputFailure == 0) outputFailure = errno != 0 ? errno : EIO;
  if (!flushFailed && !std::ferror(stdout) && outputFailure == 0 && std::cout.good()) {
    return false;
  }
  if (outputFailure != 0) {
    std::fprintf(stderr, "%.*s: write error: %s\n", static_cast<int>(program.size()),
                 program.data(), std::strerror(outputFailure));
  } else {
    std::fprintf(stderr, "%.*s: write error\n", static_cast<int>(program.size()), program.data());
  }
  // Said once: what could not be written is dropped, and the exit's own check finds
  // standard output as good again.
  __fpurge(stdout);
  std::clearerr(stdout);
  std::cout.clear();
  outputFailure = 0;
  return true;
}

void checkOutputsAtExit(const char* program, int failureStatus) {
  exitProgram = program;
  exitFailureStatus = failureStatus;
  // Never destroyed: the C++ runtime flushes std::cout after every destructor has run.
  static NotingOutputBuffer* const buffer = new NotingOutputBuffer;
  std::cout.rdbuf(buffer);
  std::atexit(checkOutputs);
}
