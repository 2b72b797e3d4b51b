// Data files of numbers. The reader splits a file into items byte by byte (blanks and tabs
// between items, commas, CR LF or a line feed alone ending them, Ctrl+Z ending the file)
// and converts each by the number syntax. The writer collects the lines in memory and puts
// them in place of the old file in one rename, so a file is never left half written.
#include "console/number_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <string_view>

#include "console/error_code.h"
#include "console/file_system_calls.h"
#include "console/number_syntax.h"

namespace {

constexpr int endOfFileMark = 26;  // Ctrl+Z: nothing behind it is read
constexpr int endOfData = -1;

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool entryExists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

[[noreturn]] void raiseFromErrno(int errnoValue, FileAccess access, const std::string& name) {
  throw ErrorCode(errorCodeFromErrno(errnoValue, access), name);
}

int openRetrying(const char* path, int flags, mode_t mode) {
  int fd;
  do {
    fd = fileSystemCalls().open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a name stands for once symbolic links are followed, so that replacing a link
// replaces the file it points to. A link to nowhere gives the name it points to.
std::string followLinks(std::string path) {
  constexpr int linkLimit = 40;
  for (int depth = 0; depth < linkLimit; ++depth) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::string link(static_cast<std::size_t>(info.st_size) + 1, '\0');
    const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
    if (length < 0) return path;
    link.resize(static_cast<std::size_t>(length));
    if (link.empty()) return path;
    if (link.front() != '/' && path.find('/') != std::string::npos) {
      link = folderOf(path) + "/" + link;
    }
    path = link;
  }
  raiseFromErrno(ELOOP, FileAccess::Write, path);
}

// Rounds half to even, as the file format asks ("2.5" is 2, "3.5" is 4).
double roundHalfToEven(double value) {
  const double lower = std::floor(value);
  const double fraction = value - lower;
  if (fraction < 0.5) return lower;
  if (fraction > 0.5) return lower + 1;
  return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

}  // namespace

std::string resolveFileName(const std::string& name) {
  if (name.empty() || entryExists(name) || name.find('/') != std::string::npos) return name;
  DIR* folder = ::opendir(".");
  if (folder == nullptr) return name;
  // Of several names that match, the first in byte order, so the choice never depends on
  // the order of the folder's entries.
  std::string match;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string_view candidate = entry->d_name;
    if (equalIgnoringCase(candidate, name) && (match.empty() || candidate < match)) {
      match = candidate;
    }
  }
  ::closedir(folder);
  return match.empty() ? name : match;
}

// ---------------------------------------------------------------------------------------
// Reading

struct NumberFileReader::State {
  std::string name;
  int fd = -1;
  std::array<char, 8192> buffer{};
  std::size_t position = 0;
  std::size_t filled = 0;
  bool atEnd = false;

  ~State() { release(); }

  void release() {
    if (fd >= 0) fileSystemCalls().close(fd);
    fd = -1;
  }

  // The next byte without taking it, or endOfData at the end of the file or at Ctrl+Z.
  int peek() {
    if (atEnd) return endOfData;
    if (position == filled && !refill()) return endOfData;
    const int byte = static_cast<unsigned char>(buffer[position]);
    if (byte == endOfFileMark) {
      atEnd = true;
      return endOfData;
    }
    return byte;
  }

  void advance() { ++position; }

  bool refill() {
    ssize_t count;
    do {
      count = fileSystemCalls().read(fd, buffer.data(), buffer.size());
    } while (count < 0 && errno == EINTR);
    if (count < 0) raiseFromErrno(errno, FileAccess::Read, name);
    position = 0;
    filled = static_cast<std::size_t>(count);
    if (count == 0) atEnd = true;
    return count > 0;
  }

  // Takes a carriage return with the line feed behind it, or a line feed alone.
  void takeLineEnd(int byte) {
    advance();
    if (byte == '\r' && peek() == '\n') advance();
  }

  // Blanks and tabs; returns the byte after them.
  int skipBlanks() {
    int byte = peek();
    while (byte == ' ' || byte == '\t') {
      advance();
      byte = peek();
    }
    return byte;
  }

  std::string readItem() {
    if (fd < 0) throw ErrorCode(error::IllegalFunctionCall, name);
    int byte = skipBlanks();
    if (byte == endOfData) throw ErrorCode(error::InputPastEnd, name);

    std::string item;
    while (byte != endOfData && byte != ',' && byte != ' ' && byte != '\t' && byte != '\r' &&
           byte != '\n') {
      if (byte != 0) item += static_cast<char>(byte);
      advance();
      byte = peek();
    }

    if (byte == ',') {
      advance();
    } else if (byte == '\r' || byte == '\n') {
      takeLineEnd(byte);
    } else if (byte == ' ' || byte == '\t') {
      // Blanks behind an item belong to its separator, and so does one comma or line end.
      byte = skipBlanks();
      if (byte == ',') {
        advance();
      } else if (byte == '\r' || byte == '\n') {
        takeLineEnd(byte);
      }
    }
    return item;
  }

  double readValue() {
    const ParsedNumber number = parseNumber(readItem());
    if (number.status == NumberStatus::Overflow) throw ErrorCode(error::Overflow, name);
    if (number.status == NumberStatus::TypeMismatch) throw ErrorCode(error::TypeMismatch, name);
    return number.value;
  }
};

NumberFileReader::NumberFileReader(std::unique_ptr<State> state) : state_(std::move(state)) {}
NumberFileReader::NumberFileReader(NumberFileReader&&) noexcept = default;
NumberFileReader& NumberFileReader::operator=(NumberFileReader&&) noexcept = default;
NumberFileReader::~NumberFileReader() = default;

NumberFileReader NumberFileReader::open(const std::string& name) {
  auto state = std::make_unique<State>();
  state->name = resolveFileName(name);
  state->fd = openRetrying(state->name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY, 0);
  if (state->fd < 0) raiseFromErrno(errno, FileAccess::Read, state->name);
  struct stat info;
  if (::fstat(state->fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    throw ErrorCode(error::PathFileAccessError, state->name);
  }
  return NumberFileReader(std::move(state));
}

std::int16_t NumberFileReader::readInteger() {
  if (!state_) throw ErrorCode(error::IllegalFunctionCall);
  const double rounded = roundHalfToEven(state_->readValue());
  if (rounded < -32768 || rounded > 32767) throw ErrorCode(error::Overflow, state_->name);
  return static_cast<std::int16_t>(rounded);
}

float NumberFileReader::readSingle() {
  if (!state_) throw ErrorCode(error::IllegalFunctionCall);
  const double value = state_->readValue();
  // Half a unit in the last place above the largest single: from here on a value would
  // round to infinity.
  const double singleLimit = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
  if (std::fabs(value) >= singleLimit) throw ErrorCode(error::Overflow, state_->name);
  return static_cast<float>(value);
}

void NumberFileReader::close() {
  if (state_) state_->release();
}

// ---------------------------------------------------------------------------------------
// Writing

struct NumberFileWriter::State {
  std::string name;       // the file as the program knows it
  std::string target;     // the file that is replaced: the name, or where its link points
  std::string temporary;  // the hidden new file beside the target until it is renamed
  int fd = -1;
  std::string content;
  bool replacesFile = false;
  struct stat old {};

  ~State() { discard(); }

  // Drops the new file; the old one is not touched.
  void discard() {
    if (fd >= 0) fileSystemCalls().close(fd);
    fd = -1;
    if (!temporary.empty()) fileSystemCalls().unlink(temporary.c_str());
    temporary.clear();
  }

  [[noreturn]] void fail(int errnoValue) {
    discard();
    raiseFromErrno(errnoValue, FileAccess::Write, name);
  }

  void createTemporary() {
    const std::string folder = folderOf(target);
    // A hidden name, so that a listing of the folder never shows a half-made file.
    const std::string stem = std::string(".").append(baseNameOf(target), 0, 200) + "." +
                             std::to_string(::getpid()) + ".";
    for (int attempt = 0;; ++attempt) {
      std::string candidate = folder + "/" + stem + std::to_string(attempt) + ".tmp";
      // 0666 lets the umask decide a new file's permissions, as for any new file.
      fd = openRetrying(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
      if (fd >= 0) {
        temporary = std::move(candidate);
        return;
      }
      if (errno != EEXIST || attempt == 100) fail(errno);
    }
  }

  void writeContent() {
    std::size_t written = 0;
    while (written < content.size()) {
      const ssize_t count =
          fileSystemCalls().write(fd, content.data() + written, content.size() - written);
      if (count < 0 && errno == EINTR) continue;
      if (count < 0) fail(errno);
      if (count == 0) fail(ENOSPC);
      written += static_cast<std::size_t>(count);
    }
  }

  // Makes the rename itself last on disk.
  void syncFolder() {
    const int folder = openRetrying(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (folder < 0) return;
    const int result = fileSystemCalls().fsync(folder);
    const int failure = errno;
    fileSystemCalls().close(folder);
    // Some file systems cannot flush a folder at all; that is no failure of the file.
    if (result != 0 && failure != EINVAL && failure != ENOTSUP) {
      raiseFromErrno(failure, FileAccess::Write, name);
    }
  }
};

NumberFileWriter::NumberFileWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}
NumberFileWriter::NumberFileWriter(NumberFileWriter&&) noexcept = default;
NumberFileWriter& NumberFileWriter::operator=(NumberFileWriter&&) noexcept = default;
NumberFileWriter::~NumberFileWriter() = default;

NumberFileWriter NumberFileWriter::open(const std::string& name) {
  auto state = std::make_unique<State>();
  state->name = resolveFileName(name);
  state->target = followLinks(state->name);
  if (::stat(state->target.c_str(), &state->old) == 0) {
    // A file without any write bit is the PC's read-only file: refused even for root,
    // who could otherwise replace it.
    if (!S_ISREG(state->old.st_mode) || (state->old.st_mode & 0222) == 0) {
      throw ErrorCode(error::PathFileAccessError, state->name);
    }
    // The rename needs only the folder's permission; the file's own must allow writing.
    if (::faccessat(AT_FDCWD, state->target.c_str(), W_OK, AT_EACCESS) != 0) {
      raiseFromErrno(errno, FileAccess::Write, state->name);
    }
    state->replacesFile = true;
  } else if (errno != ENOENT) {
    raiseFromErrno(errno, FileAccess::Write, state->name);
  }
  state->createTemporary();
  return NumberFileWriter(std::move(state));
}

void NumberFileWriter::writeLine(std::span<const std::int16_t> values) {
  if (!state_ || state_->fd < 0) throw ErrorCode(error::IllegalFunctionCall);
  std::string& content = state_->content;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) content += ',';
    content += std::to_string(values[i]);
  }
  content += "\r\n";
}

void NumberFileWriter::writeLine(std::initializer_list<std::int16_t> values) {
  writeLine(std::span<const std::int16_t>(values.begin(), values.size()));
}

void NumberFileWriter::close() {
  if (!state_ || state_->fd < 0) return;
  State& state = *state_;
  state.writeContent();
  if (state.replacesFile) {
    // The replacement keeps the old file's owner where that is allowed, and its mode.
    if (state.old.st_uid != ::geteuid() || state.old.st_gid != ::getegid()) {
      [[maybe_unused]] const int ignored = ::fchown(state.fd, state.old.st_uid, state.old.st_gid);
    }
    if (fileSystemCalls().fchmod(state.fd, state.old.st_mode & 07777) != 0) state.fail(errno);
  }
  if (fileSystemCalls().fsync(state.fd) != 0) state.fail(errno);
  const int fd = state.fd;
  state.fd = -1;
  if (fileSystemCalls().close(fd) != 0) state.fail(errno);
  if (fileSystemCalls().rename(state.temporary.c_str(), state.target.c_str()) != 0) {
    state.fail(errno);
  }
  state.temporary.clear();
  state.syncFolder();
}
