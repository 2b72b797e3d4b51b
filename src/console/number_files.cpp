// Data files of numbers. The reader splits a file into items byte by byte (blanks and tabs
// between items, commas, CR LF or a line feed alone ending them, Ctrl+Z ending the file)
// and converts each by the number syntax as the bytes come, keeping only the first bytes of
// its text for a report. An item may take ItemByteLimit bytes with its separators: a file of
// this program needs a few, so a huge file that is none (gigabytes of zero bytes or blanks)
// is refused at its first item instead of being read to its end. The writer collects the lines in memory and puts them in
// place of the old file in one rename, so a file is never left half written; where a rename
// could not keep the file what it was (other names linked to it, an owner the program cannot
// give, a folder it may not write), it rewrites the file in place through a journal that
// the next start completes if the rewrite is cut short.
#include "console/number_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <string_view>
#include <vector>

#include "console/ascii_case.h"
#include "console/error_code.h"
#include "console/file_history.h"
#include "console/file_paths.h"
#include "console/file_system_calls.h"
#include "console/number_syntax.h"
#include "console/rewrite_journal.h"
#include "console/write_way.h"

namespace {

constexpr int endOfFileMark = 26;  // Ctrl+Z: nothing behind it is read
constexpr int endOfData = -1;
constexpr std::string_view temporarySuffix = ".tmp";

bool entryExists(const std::string& path) {
  struct stat info;
  return fileSystemCalls().lstat(path.c_str(), &info) == 0;
}

[[noreturn]] void raiseFromErrno(int errnoValue, FileAccess access, const std::string& name) {
  throw ErrorCode(errorCodeFromErrno(errnoValue, access), name);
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

namespace {

// Whether the temporary's writer no longer runs, so that it was left for good.
bool writerEnded(long owner) {
  if (owner <= 0 || owner == ::getpid()) return false;
  return ::kill(static_cast<pid_t>(owner), 0) != 0 && errno == ESRCH;
}

bool removeIfPlainFile(const std::string& path) {
  struct stat info;
  if (fileSystemCalls().lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  return fileSystemCalls().unlink(path.c_str()) == 0;
}

// The temporaries of a file that a link of the current folder points to in another folder:
// the writer makes them beside the file, where the scan of the current folder does not look.
int removeStaleTemporariesOfTarget(const std::string& link) {
  std::string target;
  try {
    target = followLinks(link);
  } catch (const ErrorCode&) {
    return 0;
  }
  const std::string folder = folderOf(target);
  if (folder == "." || target == link) return 0;
  DIR* listing = fileSystemCalls().opendir(folder.c_str());
  if (listing == nullptr) return 0;
  std::string prefix = ".";
  prefix += baseNameOf(target);
  prefix += '.';
  std::vector<std::string> stale;
  while (const dirent* entry = fileSystemCalls().readdir(listing)) {
    // Only the file's own temporaries: ".NAME.PID.N.tmp" with NAME the target's name.
    const std::string_view name = entry->d_name;
    if (!name.starts_with(prefix) || !writerEnded(temporaryOwner(name))) continue;
    const std::string_view rest = name.substr(prefix.size());
    if (std::count(rest.begin(), rest.end(), '.') == 2) stale.emplace_back(name);
  }
  fileSystemCalls().closedir(listing);
  int removed = 0;
  for (const std::string& name : stale) {
    if (removeIfPlainFile(folder + "/" + name)) ++removed;
  }
  return removed;
}

}  // namespace

int removeStaleTemporaries() {
  std::vector<std::string> names;
  try {
    names = currentFolderNames(FileAccess::Read);
  } catch (const ErrorCode&) {
    return 0;  // a folder that cannot be read holds nothing the program could load either
  }
  int removed = 0;
  for (const std::string& name : names) {
    struct stat info;
    if (isProgramFileName(name) && temporaryOwner(name) == 0 &&
        fileSystemCalls().lstat(name.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
      removed += removeStaleTemporariesOfTarget(name);
    }
    // Only a writer that no longer runs has left its temporary for good.
    if (!writerEnded(temporaryOwner(name))) continue;
    if (removeIfPlainFile(name)) ++removed;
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
  // The bytes taken for the item being read, with the blanks and separators around it.
  std::size_t itemBytes = 0;
  int itemCount = 0;
  // The item just read: its first bytes, and how many bytes it had (zero bytes not counted).
  std::string itemText;
  std::size_t itemLength = 0;
  std::vector<LenientItem>* report = nullptr;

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

  void advance() {
    ++position;
    if (++itemBytes > ItemByteLimit) throw ErrorCode(error::LineBufferOverflow, name);
  }

  bool refill() {
    ssize_t count;
    for (;;) {
      count = fileSystemCalls().read(fd, buffer.data(), buffer.size());
      if (count >= 0 || errno == EINTR) {
        if (count >= 0) break;
        continue;
      }
      if (errno != EAGAIN) break;
      // Standard input that another program left without blocking: wait for its bytes.
      pollfd ready{fd, POLLIN, 0};
      ::poll(&ready, 1, -1);
    }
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
    itemBytes = 0;
    itemText.clear();
    itemLength = 0;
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
      if (byte != 0) {
        if (wanted) wanted = number.take(static_cast<char>(byte));
        if (itemText.size() < ItemTextLimit) itemText += static_cast<char>(byte);
        ++itemLength;
      }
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

  // Adds the item just read to the report; false when nothing is reported.
  bool note(Leniency kind, double value) {
    if (report == nullptr) return false;
    report->push_back(LenientItem{kind, itemCount, itemText, value, itemLength});
    return true;
  }

  // The next item's value. textAround is set when the item is more than a number: no
  // number at all, or text behind it. With a report, an item the editor stops at is
  // reported and read as 0.
  double readValue(bool& textAround) {
    const ParsedNumber number = readItem();
    ++itemCount;
    textAround = !number.found || number.end != itemLength;
    if (number.status == NumberStatus::Ok) return number.value;
    const bool overflow = number.status == NumberStatus::Overflow;
    if (!note(overflow ? Leniency::BeyondRange : Leniency::MisusedType, 0)) {
      throw ErrorCode(overflow ? error::Overflow : error::TypeMismatch, name);
    }
    textAround = false;
    return 0;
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

NumberFileReader NumberFileReader::openStandardInput() {
  auto state = std::make_unique<State>();
  state->name = "standard input";
  // A copy, so that closing the reader leaves the program's standard input open.
  state->fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  if (state->fd < 0) raiseFromErrno(errno, FileAccess::Read, state->name);
  return NumberFileReader(std::move(state));
}

std::int16_t NumberFileReader::readInteger() {
  if (!state_) throw ErrorCode(error::IllegalFunctionCall);
  bool textAround = false;
  const double value = state_->readValue(textAround);
  const double rounded = roundHalfToEven(value);
  if (rounded < -32768 || rounded > 32767) {
    if (!state_->note(Leniency::BeyondRange, 0)) throw ErrorCode(error::Overflow, state_->name);
    return 0;
  }
  if (textAround) {
    state_->note(Leniency::NotANumber, rounded);
  } else if (rounded != value) {
    state_->note(Leniency::NotWhole, rounded);
  }
  return static_cast<std::int16_t>(rounded);
}

float NumberFileReader::readSingle() {
  if (!state_) throw ErrorCode(error::IllegalFunctionCall);
  bool textAround = false;
  const double value = state_->readValue(textAround);
  // Half a unit in the last place above the largest single: from here on a value would
  // round to infinity.
  const double singleLimit = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
  if (std::fabs(value) >= singleLimit) {
    if (!state_->note(Leniency::BeyondRange, 0)) throw ErrorCode(error::Overflow, state_->name);
    return 0;
  }
  if (textAround) state_->note(Leniency::NotANumber, static_cast<float>(value));
  return static_cast<float>(value);
}

void NumberFileReader::close() {
  if (state_) state_->release();
}

void NumberFileReader::reportLeniency(std::vector<LenientItem>& report) {
  if (state_) state_->report = &report;
}

void NumberFileReader::reportValuesAfterEnd() {
  if (!state_ || state_->report == nullptr || state_->fd < 0) return;
  State& state = *state_;
  // Zero bytes left from the last line end begin no value worth a word.
  state.itemBegun = false;
  state.itemBytes = 0;
  state.itemText.clear();
  try {
    for (int byte = state.peek(); byte != endOfData; byte = state.peek()) {
      const bool separator = byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n' ||
                             byte == ',' || byte == 0;
      if (!separator) {
        state.itemBegun = true;  // the item starts at this byte
        const ParsedNumber number = state.readItem();
        ++state.itemCount;
        state.note(Leniency::ValuesAfterEnd, number.status == NumberStatus::Ok ? number.value : 0);
        return;
      }
      state.advance();
    }
  } catch (const ErrorCode& failure) {
    if (failure.code() != error::LineBufferOverflow) throw;
    // A run of separators beyond the limit holds no value; an item beyond it still is one.
    if (state.itemText.empty()) return;
    ++state.itemCount;
    state.note(Leniency::ValuesAfterEnd, 0);
  }
}

int NumberFileReader::itemsRead() const { return state_ ? state_->itemCount : 0; }

// ---------------------------------------------------------------------------------------
// Writing

namespace {

// The permissions a new file gets from its creator's umask.
mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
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
  struct stat opened {};  // the target as opened for the rewrite in place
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
    if (fileSystemCalls().fstat(fd, &opened) != 0) fail(errno);
    if (!S_ISREG(opened.st_mode)) {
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

  // Gives the new file its permissions. A file that has them already is left alone, and a
  // file system that keeps no modes (FAT through FUSE) refuses the call: no failure.
  void setMode() {
    struct stat info;
    if (fileSystemCalls().fstat(fd, &info) == 0 && (info.st_mode & 07777) == mode) return;
    if (fileSystemCalls().fchmod(fd, mode) == 0) return;
    if (errno != ENOSYS && errno != ENOTSUP && errno != EPERM) fail(errno);
  }

  void replaceByRename() {
    writeContent();
    setMode();
    if (fileSystemCalls().fsync(fd) != 0) fail(errno);
    const int closing = fd;
    fd = -1;
    if (fileSystemCalls().close(closing) != 0) fail(errno);
    if (fileSystemCalls().rename(temporary.c_str(), target.c_str()) != 0) fail(errno);
    temporary.clear();
    syncFolder();
  }

  // The file itself, through the journal that makes the rewrite all or nothing.
  void rewriteInPlace() {
    try {
      rewriteThroughJournal(fd, opened, target, name, content);
    } catch (const ErrorCode&) {
      discard();
      throw;
    }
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
  // the program may not give. Where the folder refuses a new file or the owner cannot be
  // given after all, the file is rewritten in place too.
  const bool replaceable = !state->replacesFile ||
                           chooseWriteWay(state->target, state->old) == WriteWay::Replace;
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
