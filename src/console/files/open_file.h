// The one holder of an open descriptor in the files rooms: it closes the descriptor on
// every way out of the code that opened it, through the file-call seam.
#pragma once

#include <cerrno>

#include "console/files/file_system_calls.h"

class OpenFile {
 public:
  // Takes fd over; a negative fd (a failed open) holds nothing.
  explicit OpenFile(int fd) : fd_(fd) {}
  ~OpenFile() {
    if (fd_ >= 0) fileSystemCalls().close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  OpenFile(OpenFile&& other) noexcept : fd_(other.release()) {}
  OpenFile& operator=(OpenFile&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) fileSystemCalls().close(fd_);
      fd_ = other.release();
    }
    return *this;
  }

  int get() const { return fd_; }
  // Closes it now; the errno of a failing close, or 0. A close that fails may mean the
  // bytes written never reached the disk.
  [[nodiscard]] int close() {
    const int fd = fd_;
    fd_ = -1;
    return fd >= 0 && fileSystemCalls().close(fd) != 0 ? errno : 0;
  }
  // Hands the descriptor to whatever closes it from now on (a listing, a folder kept open).
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};
