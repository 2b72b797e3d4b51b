// The reader splits a file into items byte by byte (blanks and tabs between items, commas,
// CR LF or a line feed alone ending them, Ctrl+Z ending the file) and converts each by the
// number syntax as the bytes come, keeping only the first bytes of its text for a report.
// An item may take ItemByteLimit bytes with its separators: a file of this program needs a
// few, so a huge file that is none (gigabytes of zero bytes or blanks) is refused at its
// first item instead of being read to its end.
#include "console/files/number_file_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>

#include "console/files/file_name_lookup.h"
#include "console/files/file_paths.h"
#include "console/files/file_steps.h"
#include "console/files/file_system_calls.h"
#include "console/text/error_code.h"
#include "console/text/number_syntax.h"

namespace {

constexpr int endOfFileMark = 26;  // Ctrl+Z: nothing behind it is read
constexpr int endOfData = -1;

// Rounds half to even, as the file format asks ("2.5" is 2, "3.5" is 4).
double roundHalfToEven(double value) {
  const double lower = std::floor(value);
  const double fraction = value - lower;
  if (fraction < 0.5) return lower;
  if (fraction > 0.5) return lower + 1;
  return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

}  // namespace

struct NumberFileReader::State {
  std::string name;
  int fd = -1;
  std::optional<FileAndOwner> identity;  // of a named file, from its fstat at open
  // The bytes of a reader of openBytes, and how many of them went into the buffer.
  std::optional<std::string> memory;
  std::size_t memoryTaken = 0;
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
    memory.reset();
  }

  bool isOpen() const { return fd >= 0 || memory.has_value(); }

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
    if (memory) {
      const std::size_t count = memory->copy(buffer.data(), buffer.size(), memoryTaken);
      memoryTaken += count;
      position = 0;
      filled = count;
      if (count == 0) atEnd = true;
      return count > 0;
    }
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
    if (!isOpen()) throw ErrorCode(error::IllegalFunctionCall, name);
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
  // Without blocking, so that a pipe without a writer cannot hold the program; only a plain
  // file is read (a device such as /dev/zero would never end).
  // The name as typed first: only a name that is not there is looked up in another letter
  // case, so that a file named exactly costs one open and one fstat.
  state->name = name;
  struct stat info;
  state->fd = openFollowingTrustedLinks(name, ReadWithoutBlocking, info);
  if (state->fd < 0 && errno == ENOENT) {
    state->name = resolveFileName(name, FileAccess::Read);
    if (state->name != name) state->fd = openFollowingTrustedLinks(state->name, ReadWithoutBlocking, info);
    if (state->name == name) errno = ENOENT;
  }
  if (state->fd < 0) raiseFromErrno(errno, FileAccess::Read, state->name);
  if (!S_ISREG(info.st_mode)) {
    throw ErrorCode(error::PathFileAccessError, state->name,
                    S_ISDIR(info.st_mode) ? FolderMeaning : std::string_view());
  }
  state->identity = fileAndOwnerOf(info);
  return NumberFileReader(std::move(state));
}

NumberFileReader NumberFileReader::openStandardInput() {
  auto state = std::make_unique<State>();
  state->name = "standard input";
  // A copy, so that closing the reader leaves the program's standard input open.
  state->fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  if (state->fd < 0 && errno == EBADF) {
    throw ErrorCode(error::PathFileAccessError, state->name, ClosedInputMeaning);
  }
  if (state->fd < 0) raiseFromErrno(errno, FileAccess::Read, state->name);
  if ((::fcntl(state->fd, F_GETFL) & O_ACCMODE) == O_WRONLY) {
    throw ErrorCode(error::PathFileAccessError, state->name, WriteOnlyInputMeaning);
  }
  struct stat info;
  if (fileSystemCalls().fstat(state->fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    throw ErrorCode(error::PathFileAccessError, state->name, FolderMeaning);
  }
  return NumberFileReader(std::move(state));
}

NumberFileReader NumberFileReader::openBytes(const std::string& name, std::string bytes) {
  auto state = std::make_unique<State>();
  state->name = name;
  state->memory = std::move(bytes);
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

const std::string& NumberFileReader::fileName() const {
  static const std::string none;
  return state_ ? state_->name : none;
}

std::optional<FileAndOwner> NumberFileReader::fileAndOwner() const {
  return state_ ? state_->identity : std::nullopt;
}

void NumberFileReader::close() {
  if (state_) state_->release();
}

void NumberFileReader::reportLeniency(std::vector<LenientItem>& report) {
  if (state_) state_->report = &report;
}

void NumberFileReader::reportValuesAfterEnd() {
  if (!state_ || state_->report == nullptr || !state_->isOpen()) return;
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
