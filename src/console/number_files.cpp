// Data files of numbers. The reader splits a file into items byte by byte (blanks and tabs
// between items, commas, CR LF or a line feed alone ending them, Ctrl+Z ending the file)
// and converts each by the number syntax as the bytes come, so an item of any length costs
// no more memory than a short one. The writer collects the lines in memory and puts them in
// place of the old file in one rename, so a file is never left half written; where a rename
// could not keep the file what it was (other names linked to it, an owner the program cannot
// give, a folder it may not write), it rewrites the file in place, keeping the old bytes to
// put back.
#include "console/number_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <string_view>
#include <vector>

#include "console/error_code.h"
#include "console/file_history.h"
#include "console/file_system_calls.h"
#include "console/number_syntax.h"

namespace {

constexpr int endOfFileMark = 26;  // Ctrl+Z: nothing behind it is read
constexpr int endOfData = -1;
constexpr std::string_view temporarySuffix = ".tmp";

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
  return fileSystemCalls().lstat(path.c_str(), &info) == 0;
}

[[noreturn]] void raiseFromErrno(int errnoValue, FileAccess access, const std::string& name) {
  throw ErrorCode(errorCodeFromErrno(errnoValue, access), name);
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
    if (fileSystemCalls().lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::string link(static_cast<std::size_t>(info.st_size) + 1, '\0');
    const ssize_t length = fileSystemCalls().readlink(path.c_str(), link.data(), link.size());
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

// Every name of the current folder, read through the file-call seam. A failing read of the
// folder raises its error: a name guessed from half a listing could be the wrong file.
std::vector<std::string> currentFolderNames(FileAccess access) {
  const FileSystemCalls& calls = fileSystemCalls();
  DIR* folder = calls.opendir(".");
  if (folder == nullptr) raiseFromErrno(errno, access, ".");
  std::vector<std::string> names;
  for (;;) {
    const dirent* entry = calls.readdir(folder);
    if (entry == nullptr) {
      const int failure = errno;
      calls.closedir(folder);
      if (failure != 0) raiseFromErrno(failure, access, ".");
      return names;
    }
    names.emplace_back(entry->d_name);
  }
}

bool allDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

long temporaryOwner(std::string_view name);

bool endsWithIgnoringCase(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && equalIgnoringCase(text.substr(text.size() - end.size()), end);
}

// A name the program writes: a data file (.DAT, .ZRV, .MOX), the code reference, or the
// hidden name a new workspace file is first written under.
bool isProgramFileName(std::string_view name) {
  return endsWithIgnoringCase(name, ".DAT") || endsWithIgnoringCase(name, ".ZRV") ||
         endsWithIgnoringCase(name, ".MOX") || equalIgnoringCase(name, "MOX.TXT") ||
         temporaryOwner(name) > 0;
}

// The process number in a name of the writer's temporary pattern ".NAME.PID.N.tmp" for a
// NAME the program writes, or 0 for any other name: a hidden file of the user's that only
// looks alike (".notes.2024.1.tmp") is none of the program's business.
long temporaryOwner(std::string_view name) {
  if (name.size() < 2 || name.front() != '.' || !name.ends_with(temporarySuffix)) return 0;
  name.remove_suffix(temporarySuffix.size());
  const std::size_t attemptDot = name.rfind('.');
  if (attemptDot == std::string_view::npos || !allDigits(name.substr(attemptDot + 1))) return 0;
  name = name.substr(0, attemptDot);
  const std::size_t pidDot = name.rfind('.');
  // The NAME part holds at least one character between the leading dot and this one.
  if (pidDot == std::string_view::npos || pidDot < 2) return 0;
  const std::string_view pid = name.substr(pidDot + 1);
  if (!allDigits(pid) || pid.size() > 9) return 0;
  if (!isProgramFileName(name.substr(1, pidDot - 1))) return 0;
  return std::stol(std::string(pid));
}

}  // namespace

std::string resolveFileName(const std::string& name, FileAccess access) {
  if (name.empty() || entryExists(name) || name.find('/') != std::string::npos) return name;
  // Of several names that match, the first in byte order, so the choice never depends on
  // the order of the folder's entries.
  std::string match;
  for (const std::string& candidate : currentFolderNames(access)) {
    if (equalIgnoringCase(candidate, name) && (match.empty() || candidate < match)) {
      match = candidate;
    }
  }
  return match.empty() ? name : match;
}

std::string temporaryNameFor(const std::string& name, int attempt) {
  // Hidden, so that a listing of the folder never shows a half-made file.
  std::string temporary = ".";
  temporary += std::string_view(name).substr(0, 200);
  temporary += '.';
  temporary += std::to_string(::getpid());
  temporary += '.';
  temporary += std::to_string(attempt);
  temporary += temporarySuffix;
  return temporary;
}

int removeStaleTemporaries() {
  std::vector<std::string> names;
  try {
    names = currentFolderNames(FileAccess::Read);
  } catch (const ErrorCode&) {
    return 0;  // a folder that cannot be read holds nothing the program could load either
  }
  const FileSystemCalls& calls = fileSystemCalls();
  int removed = 0;
  for (const std::string& name : names) {
    const long owner = temporaryOwner(name);
    if (owner <= 0 || owner == ::getpid()) continue;
    // Only a writer that no longer runs has left its temporary for good.
    if (::kill(static_cast<pid_t>(owner), 0) == 0 || errno != ESRCH) continue;
    struct stat info;
    if (calls.lstat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (calls.unlink(name.c_str()) == 0) ++removed;
  }
  return removed;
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
  // Zero bytes were taken while looking for a line end that did not come: as a zero byte
  // is no blank, they begin the next item.
  bool itemBegun = false;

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

  // Takes zero bytes; returns the byte after them.
  int skipZeroBytes() {
    int byte = peek();
    while (byte == 0) {
      advance();
      byte = peek();
    }
    return byte;
  }

  // Takes a line end that starts with byte: a line feed alone, or a carriage return with the
  // line feed behind it. Zero bytes between the two are dropped (a file of two-byte
  // characters has one there), so they make one line end.
  void takeLineEnd(int byte) {
    advance();
    if (byte != '\r') return;
    const bool zeroBytes = peek() == 0;
    if (skipZeroBytes() == '\n') {
      advance();
    } else if (zeroBytes) {
      itemBegun = true;
    }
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

  static bool endsItem(int byte) {
    return byte == endOfData || byte == ',' || byte == ' ' || byte == '\t' || byte == '\r' ||
           byte == '\n';
  }

  // Reads one item and converts it while its bytes come; the bytes behind the number are
  // only taken, never kept.
  ParsedNumber readItem() {
    if (fd < 0) throw ErrorCode(error::IllegalFunctionCall, name);
    int byte;
    if (itemBegun) {
      itemBegun = false;
      byte = peek();
    } else {
      byte = skipBlanks();
      if (byte == endOfData) throw ErrorCode(error::InputPastEnd, name);
    }

    NumberScanner number;
    bool wanted = true;
    while (!endsItem(byte)) {
      if (byte != 0 && wanted) wanted = number.take(static_cast<char>(byte));
      advance();
      byte = peek();
    }

    if (byte == ',') {
      advance();
    } else if (byte == '\r' || byte == '\n') {
      takeLineEnd(byte);
    } else if (byte == ' ' || byte == '\t') {
      // Blanks behind an item belong to its separator, and so does one comma or line end;
      // zero bytes before a line end are dropped with it.
      byte = skipBlanks();
      if (byte == ',') {
        advance();
      } else if (byte == '\r' || byte == '\n') {
        takeLineEnd(byte);
      } else if (byte == 0) {
        byte = skipZeroBytes();
        if (byte == '\r' || byte == '\n') {
          takeLineEnd(byte);
        } else {
          itemBegun = true;
        }
      }
    }
    return number.finish();
  }

  double readValue() {
    const ParsedNumber number = readItem();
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
  state->name = resolveFileName(name, FileAccess::Read);
  // Without blocking, so that a pipe without a writer cannot hold the program; only a plain
  // file is read (a device such as /dev/zero would never end).
  state->fd =
      openRetrying(state->name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
  if (state->fd < 0) raiseFromErrno(errno, FileAccess::Read, state->name);
  struct stat info;
  if (fileSystemCalls().fstat(state->fd, &info) != 0) {
    raiseFromErrno(errno, FileAccess::Read, state->name);
  }
  if (!S_ISREG(info.st_mode)) throw ErrorCode(error::PathFileAccessError, state->name);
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

namespace {

// The permissions a new file gets from its creator's umask.
mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Whether a reservation of room failed only because the file system cannot reserve.
bool cannotReserve(int errnoValue) {
  return errnoValue == EOPNOTSUPP || errnoValue == ENOSYS || errnoValue == EINVAL;
}

// Writes all of length bytes at offset; false with errno set when the disk refuses.
bool writeAt(int fd, const char* data, std::size_t length, off_t offset) {
  std::size_t written = 0;
  while (written < length) {
    const ssize_t count = fileSystemCalls().pwrite(fd, data + written, length - written,
                                                   offset + static_cast<off_t>(written));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return false;
    if (count == 0) {
      errno = ENOSPC;
      return false;
    }
    written += static_cast<std::size_t>(count);
  }
  return true;
}

}  // namespace

struct NumberFileWriter::State {
  std::string name;       // the file as the program knows it
  std::string target;     // the file that is replaced: the name, or where its link points
  std::string temporary;  // the hidden new file beside the target until it is renamed
  int fd = -1;
  std::string content;
  bool replacesFile = false;
  bool inPlace = false;  // the target itself is open and is rewritten at close
  struct stat old {};
  mode_t mode = 0;  // the permissions the file has once written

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

  // The hidden new file beside the target, readable by its owner only until it is complete.
  // False when the folder does not let the program make a file.
  bool createTemporary() {
    const std::string folder = folderOf(target);
    for (int attempt = 0;; ++attempt) {
      std::string candidate = folder + "/" + temporaryNameFor(baseNameOf(target), attempt);
      fd = openRetrying(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                        0600);
      if (fd >= 0) {
        temporary = std::move(candidate);
        return true;
      }
      if (replacesFile && (errno == EACCES || errno == EPERM)) return false;
      if (errno != EEXIST || attempt == 100) fail(errno);
    }
  }

  // The replacement keeps the old file's owner and group; false when the program may not
  // give them to a file.
  bool keepOwner() {
    if (old.st_uid == ::geteuid() && old.st_gid == ::getegid()) return true;
    return fileSystemCalls().fchown(fd, old.st_uid, old.st_gid) == 0;
  }

  void openInPlace() {
    // Without blocking, as a pipe put in the file's place since it was looked at must not
    // hold the program.
    fd = openRetrying(target.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
    if (fd < 0) fail(errno);
    struct stat info;
    if (fileSystemCalls().fstat(fd, &info) != 0) fail(errno);
    if (!S_ISREG(info.st_mode)) {
      discard();
      throw ErrorCode(error::PathFileAccessError, name);
    }
    inPlace = true;
  }

  void writeContent() {
    if (const int failure = writeAllRetrying(fd, content); failure != 0) fail(failure);
  }

  // Makes the rename itself last on disk.
  void syncFolder() {
    const int folder = openRetrying(folderOf(target).c_str(),
                                    O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK, 0);
    if (folder < 0) return;
    const int result = fileSystemCalls().fsync(folder);
    const int failure = errno;
    fileSystemCalls().close(folder);
    // Some file systems cannot flush a folder at all; that is no failure of the file.
    if (result != 0 && failure != EINVAL && failure != ENOTSUP) {
      raiseFromErrno(failure, FileAccess::Write, name);
    }
  }

  void replaceByRename() {
    writeContent();
    if (fileSystemCalls().fchmod(fd, mode) != 0) fail(errno);
    if (fileSystemCalls().fsync(fd) != 0) fail(errno);
    const int closing = fd;
    fd = -1;
    if (fileSystemCalls().close(closing) != 0) fail(errno);
    if (fileSystemCalls().rename(temporary.c_str(), target.c_str()) != 0) fail(errno);
    temporary.clear();
    syncFolder();
  }

  // The old bytes, read whole before anything is written.
  std::string readOldContent() {
    std::string bytes;
    std::array<char, 65536> chunk;
    for (;;) {
      const ssize_t count = fileSystemCalls().pread(fd, chunk.data(), chunk.size(),
                                                    static_cast<off_t>(bytes.size()));
      if (count < 0 && errno == EINTR) continue;
      if (count < 0) fail(errno);
      if (count == 0) return bytes;
      bytes.append(chunk.data(), static_cast<std::size_t>(count));
    }
  }

  // Puts the old bytes back after a failed rewrite, then raises the failure.
  [[noreturn]] void restore(const std::string& oldContent, int failure) {
    writeAt(fd, oldContent.data(), oldContent.size(), 0);
    fileSystemCalls().ftruncate(fd, static_cast<off_t>(oldContent.size()));
    fileSystemCalls().fsync(fd);
    fail(failure);
  }

  // Rewrites the file itself: the room for a longer content first, by a reservation or by
  // writing the part beyond the old end, so that a full disk fails before an old byte
  // changes; then the rest, the new length and a flush. Any failure puts the old bytes back.
  void rewriteInPlace() {
    const std::string oldContent = readOldContent();
    const std::size_t oldSize = oldContent.size();
    const std::size_t newSize = content.size();
    if (newSize > oldSize) {
      const off_t extra = static_cast<off_t>(newSize - oldSize);
      if (fileSystemCalls().fallocate(fd, static_cast<off_t>(oldSize), extra) != 0 &&
          !cannotReserve(errno)) {
        fail(errno);
      }
      if (!writeAt(fd, content.data() + oldSize, newSize - oldSize,
                   static_cast<off_t>(oldSize))) {
        restore(oldContent, errno);
      }
    }
    if (!writeAt(fd, content.data(), std::min(oldSize, newSize), 0)) restore(oldContent, errno);
    if (newSize < oldSize && fileSystemCalls().ftruncate(fd, static_cast<off_t>(newSize)) != 0) {
      restore(oldContent, errno);
    }
    if (fileSystemCalls().fsync(fd) != 0) restore(oldContent, errno);
    const int closing = fd;
    fd = -1;
    // The new content is on disk already; a failing close still tells of a faulty device.
    if (fileSystemCalls().close(closing) != 0) fail(errno);
  }
};

NumberFileWriter::NumberFileWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}
NumberFileWriter::NumberFileWriter(NumberFileWriter&&) noexcept = default;
NumberFileWriter& NumberFileWriter::operator=(NumberFileWriter&&) noexcept = default;
NumberFileWriter::~NumberFileWriter() = default;

NumberFileWriter NumberFileWriter::open(const std::string& name) {
  auto state = std::make_unique<State>();
  const FileSystemCalls& calls = fileSystemCalls();
  state->name = resolveFileName(name, FileAccess::Write);
  state->target = followLinks(state->name);
  if (calls.stat(state->target.c_str(), &state->old) == 0) {
    // A file without any write bit is the PC's read-only file: refused even for root,
    // who could otherwise replace it. Only a plain file is written.
    if (!S_ISREG(state->old.st_mode) || (state->old.st_mode & 0222) == 0) {
      throw ErrorCode(error::PathFileAccessError, state->name);
    }
    // The rename needs only the folder's permission; the file's own must allow writing.
    if (calls.mayWrite(state->target.c_str()) != 0) {
      raiseFromErrno(errno, FileAccess::Write, state->name);
    }
    state->replacesFile = true;
    state->mode = state->old.st_mode & 07777;
  } else if (errno != ENOENT) {
    raiseFromErrno(errno, FileAccess::Write, state->name);
  } else {
    state->mode = newFileMode();
  }
  // A new file by rename would split a file of several names and could not keep an owner
  // the program may not give.
  const bool replaceable = !state->replacesFile || state->old.st_nlink <= 1;
  if (replaceable && state->createTemporary()) {
    if (!state->replacesFile || state->keepOwner()) return NumberFileWriter(std::move(state));
    state->discard();
  }
  state->openInPlace();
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

void NumberFileWriter::writeBytes(std::string_view bytes) {
  if (!state_ || state_->fd < 0) throw ErrorCode(error::IllegalFunctionCall);
  state_->content += bytes;
}

void NumberFileWriter::close() {
  if (!state_ || state_->fd < 0) return;
  // The one place every replace and in-place rewrite passes, while the old bytes are whole.
  keepEarlierVersion(state_->name, state_->target, state_->content);
  if (state_->inPlace) {
    state_->rewriteInPlace();
  } else {
    state_->replaceByRename();
  }
}
