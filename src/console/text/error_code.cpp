// The program's error codes: the exception that carries one, the short text for each code,
// and the one table that turns the operating system's errno values into codes.
#include "console/text/error_code.h"

#include <cerrno>
#include <string>
#include <utility>

namespace {

struct CodeMeaning {
  int code;
  std::string_view meaning;
};

constexpr CodeMeaning codeMeanings[] = {
    {error::IllegalFunctionCall, "illegal function call"},
    {error::Overflow, "overflow"},
    {error::OutOfMemory, "out of memory"},
    {error::TypeMismatch, "type mismatch"},
    {error::LineBufferOverflow, "line buffer overflow"},
    {error::FileNotFound, "file not found"},
    {error::DeviceIoError, "device I/O error"},
    {error::DiskFull, "disk full"},
    {error::InputPastEnd, "input past end of file"},
    {error::TooManyFiles, "too many files"},
    {error::PermissionDenied, "permission denied"},
    {error::DiskNotReady, "disk not ready"},
    {error::DiskMediaError, "disk media error"},
    {error::PathFileAccessError, "path/file access error"},
    {error::PathNotFound, "path not found"},
};

// An errno value and the code it gives when reading and when writing.
struct ErrnoCode {
  int errnoValue;
  int onRead;
  int onWrite;
};

// A missing file is "file not found" for a read, but for a write it can only be a missing
// folder on the way to it. Locks and busy files are what another program holding the file
// looks like on Linux.
constexpr ErrnoCode errnoCodes[] = {
    {ENOENT, error::FileNotFound, error::PathNotFound},
    {ENOTDIR, error::PathNotFound, error::PathNotFound},
    {ELOOP, error::PathNotFound, error::PathNotFound},
    {ENAMETOOLONG, error::PathNotFound, error::PathNotFound},
    {ENOSPC, error::DiskFull, error::DiskFull},
    {EDQUOT, error::DiskFull, error::DiskFull},
    {EFBIG, error::DiskFull, error::DiskFull},
    {EACCES, error::PermissionDenied, error::PermissionDenied},
    {EPERM, error::PermissionDenied, error::PermissionDenied},
    {EROFS, error::PermissionDenied, error::PermissionDenied},
    {EISDIR, error::PathFileAccessError, error::PathFileAccessError},
    // A socket, or a device without its hardware, is no file to read or write.
    {ENXIO, error::PathFileAccessError, error::PathFileAccessError},
    {ENODEV, error::PathFileAccessError, error::PathFileAccessError},
    {EMFILE, error::TooManyFiles, error::TooManyFiles},
    {ENFILE, error::TooManyFiles, error::TooManyFiles},
    {EIO, error::DeviceIoError, error::DeviceIoError},
    {EAGAIN, error::PermissionDenied, error::PermissionDenied},
    {EBUSY, error::PermissionDenied, error::PermissionDenied},
    {ETXTBSY, error::PermissionDenied, error::PermissionDenied},
    {EDEADLK, error::PermissionDenied, error::PermissionDenied},
    {ENOLCK, error::PermissionDenied, error::PermissionDenied},
};

std::string describe(int code, const std::string& file, std::string_view meaning) {
  std::string text = "error " + std::to_string(code) + " (" + std::string(meaning) + ")";
  if (!file.empty()) text += ": " + file;
  return text;
}

}  // namespace

ErrorCode::ErrorCode(int code, std::string file)
    : std::runtime_error(describe(code, file, errorMeaning(code))),
      code_(code),
      file_(std::move(file)) {}

// An empty meaning gives the code's own: a message never shows an empty cause.
ErrorCode::ErrorCode(int code, std::string file, std::string_view meaning)
    : std::runtime_error(describe(code, file, meaning.empty() ? errorMeaning(code) : meaning)),
      code_(code),
      file_(std::move(file)),
      meaning_(meaning) {}

std::string_view ErrorCode::meaning() const {
  return meaning_.empty() ? errorMeaning(code_) : meaning_;
}

std::string_view errorMeaning(int code) {
  for (const CodeMeaning& entry : codeMeanings) {
    if (entry.code == code) return entry.meaning;
  }
  return "unknown error";
}

int errorCodeFromErrno(int errnoValue, FileAccess access) {
  for (const ErrnoCode& entry : errnoCodes) {
    if (entry.errnoValue == errnoValue) {
      return access == FileAccess::Read ? entry.onRead : entry.onWrite;
    }
  }
  return access == FileAccess::Read ? error::FileNotFound : error::DeviceIoError;
}
