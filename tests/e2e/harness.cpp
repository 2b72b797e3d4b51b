// The end-to-end harness: a child under forkpty, its output fed to libvterm, keys encoded by
// libvterm and written back to the pty, waits that poll the pty master against a deadline.
#include "harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "console/text/utf8.h"
#include "support/ended_process.h"

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Longer than the program's wait for the rest of an escape sequence, so a lone Esc is
// never read as the start of the next key's sequence.
constexpr milliseconds EscapeGap{150};

// The caller's bits go to libvterm as they are, so they must have its layout; the mask drops all
// bits that libvterm does not define as modifiers.
VTermModifier vtermModifiers(unsigned modifiers) {
  return static_cast<VTermModifier>(modifiers & VTERM_ALL_MODS_MASK);
}

// The switch has no default, so a compiler that checks enum switches can point out a Key left
// without a case. Function keys are not handled here: pressFunction builds theirs from the number.
VTermKey vtermKey(Key key) {
  switch (key) {
    case Key::Enter: return VTERM_KEY_ENTER;
    case Key::Tab: return VTERM_KEY_TAB;
    case Key::Backspace: return VTERM_KEY_BACKSPACE;
    case Key::Escape: return VTERM_KEY_ESCAPE;
    case Key::Up: return VTERM_KEY_UP;
    case Key::Down: return VTERM_KEY_DOWN;
    case Key::Left: return VTERM_KEY_LEFT;
    case Key::Right: return VTERM_KEY_RIGHT;
    case Key::Insert: return VTERM_KEY_INS;
    case Key::Delete: return VTERM_KEY_DEL;
    case Key::Home: return VTERM_KEY_HOME;
    case Key::End: return VTERM_KEY_END;
    case Key::PageUp: return VTERM_KEY_PAGEUP;
    case Key::PageDown: return VTERM_KEY_PAGEDOWN;
  }
  return VTERM_KEY_NONE;
}

// One number for both ways to end, as shells do it: exit(3) gives 3, death by SIGKILL (9) gives
// 128 + 9 = 137. A status that is neither gives -1.
int decodeStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// A file that is missing or cannot be opened reads as an empty string, with no error.
// E2eTest::readFile checks for the file first, so that a scenario can tell the two apart.
std::string readWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Without a '=' find gives npos and substr keeps the whole item, so both "TERM=linux" and a bare
// "TERM" give "TERM". The view points into the caller's text and must not outlive it.
std::string_view variableName(std::string_view item) { return item.substr(0, item.find('=')); }

// The environment of a child: ours, with the terminal type fixed, the size variables gone
// (curses would prefer them to the pty's size) and the sanitizers set to stop at once;
// then the scenario's own changes.
std::vector<std::string> childEnvironment(const Environment& changes) {
  std::vector<std::string> env;
  // Our environment is read afresh for each child, so a variable set with setenv in between, such
  // as the fixture's XDG_STATE_HOME, reaches the next one.
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view item(*entry);
    const std::string_view name = variableName(item);
    // Inherited values are left out here because fresh ones are appended below; a name listed
    // twice would leave it to the reader which one counts.
    if (name == "TERM" || name == "LINES" || name == "COLUMNS" || name == "ASAN_OPTIONS" ||
        name == "UBSAN_OPTIONS" || name == "LSAN_OPTIONS") {
      continue;
    }
    env.emplace_back(item);
  }
  // ZOZIZAVI_E2E_TERM runs the whole suite under another terminal type.
  const char* type = std::getenv("ZOZIZAVI_E2E_TERM");
  // A variable that is set but empty counts as not set.
  env.emplace_back(std::string("TERM=") + (type != nullptr && *type != '\0' ? type : "xterm-256color"));
  env.emplace_back("ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_leaks=1");
  env.emplace_back("UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1");
  env.emplace_back("LSAN_OPTIONS=print_suppressions=0");
  // Each change first removes what the list holds under its name, so the last change to a name
  // wins and may override even the fixed values above. "LANG=C" replaces LANG; a bare "LANG" only
  // removes it.
  for (const std::string& change : changes) {
    std::erase_if(env, [&](const std::string& item) {
      return variableName(item) == variableName(change);
    });
    if (change.find('=') != std::string::npos) env.push_back(change);
  }
  return env;
}

// argv and envp as exec wants them; built before fork, so the child only calls exec.
struct ExecArguments {
  // These two lists own the bytes; argv and envp only point into them. The strings must stay
  // untouched until exec, and a copy of the struct would still point into the original.
  std::vector<std::string> argStrings;
  std::vector<std::string> envStrings;
  std::vector<char*> argv;
  std::vector<char*> envp;

  // The program's path serves twice: as argv[0] and as the file that execve opens.
  ExecArguments(const std::string& program, const std::vector<std::string>& args,
                const Environment& environment = {})
      : envStrings(childEnvironment(environment)) {
    argStrings.push_back(program);
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    // Pointers are taken only once the string list is complete. A push_back after this could move
    // the strings and leave the pointers dangling.
    for (auto& arg : argStrings) argv.push_back(arg.data());
    // execve finds the end of each list by its null pointer.
    argv.push_back(nullptr);
    for (auto& item : envStrings) envp.push_back(item.data());
    envp.push_back(nullptr);
  }
};

}  // namespace

// The libvterm callbacks, with access to the process they report to.
struct VTermCallbacks {
  // libvterm hands over both encoded keys and its replies to the program's queries through this
  // one callback. showing_ tells them apart: it is set only while show() feeds output in, so bytes
  // that come then are replies and may be delayed, while the rest are keys and go straight on.
  static void output(const char* bytes, size_t length, void* user) {
    auto* self = static_cast<EditorProcess*>(user);
    if (self->showing_) {
      self->answer(bytes, length);
    } else {
      self->send(bytes, length);
    }
  }
  static int bell(void* user) {
    ++static_cast<EditorProcess*>(user)->bells_;
    return 1;
  }
  // Returning 1 tells libvterm that the property was accepted; those not remembered here are
  // accepted too.
  static int termProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<EditorProcess*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = value->boolean != 0;
    if (prop == VTERM_PROP_ALTSCREEN) self->alternateScreen_ = value->boolean != 0;
    return 1;
  }
};

namespace {
// The callbacks not set here stay null, and libvterm passes over them. The table has static
// storage because libvterm keeps the pointer to it, not a copy.
const VTermScreenCallbacks screenCallbacks = [] {
  VTermScreenCallbacks callbacks{};
  callbacks.bell = &VTermCallbacks::bell;
  callbacks.settermprop = &VTermCallbacks::termProp;
  return callbacks;
}();
}  // namespace

// The terminal is set up and every string built before the fork, so the child makes only plain
// system calls until execve. On return the child is running, but its output is read only when a
// wait or a key calls pump().
EditorProcess::EditorProcess(const std::string& program, const std::vector<std::string>& args,
                             const std::filesystem::path& folder,
                             const std::filesystem::path& stderrFile,
                             const Environment& environment, WindowSize windowSize)
    : stderrFile_(stderrFile) {
  vt_ = vterm_new(windowSize.rows, windowSize.columns);
  vterm_set_utf8(vt_, 1);
  // libvterm keeps this pointer for its callbacks, here and for the screen below, so the object
  // must stay at its address for as long as vt_ lives.
  vterm_output_set_callback(vt_, &VTermCallbacks::output, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(screen_, &screenCallbacks, this);
  // libvterm's screen layer needs a second buffer before it will switch to the alternate screen.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);

  ExecArguments exec(program, args, environment);
  const std::string folderText = folder.string();
  const std::string stderrText = stderrFile.string();
  winsize size{};
  size.ws_row = static_cast<unsigned short>(windowSize.rows);
  size.ws_col = static_cast<unsigned short>(windowSize.columns);
  // The size goes in with the fork, so the child sees it from its first moment and needs no later
  // resize.
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
  if (pid_ == 0) {
    // Errors go to a file of their own, so sanitizer reports neither disturb the screen nor get
    // lost. Appending lets every process that shares the file add to its end.
    const int err = open(stderrText.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // _exit skips the parent's exit handlers and stdio buffers, which the child holds copies of.
    // 126 means that the setup failed, 127 below that execve did.
    if (err < 0 || dup2(err, STDERR_FILENO) < 0 || chdir(folderText.c_str()) != 0) _exit(126);
    close(err);
    execve(exec.argv[0], exec.argv.data(), exec.envp.data());
    _exit(127);
  }
  // pump() reads until EAGAIN and flushKeys() writes until EAGAIN; on a blocking descriptor either
  // could hang the test.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

// A child still running is killed and then waited for, so no process or zombie outlives the
// object. SIGKILL cannot be caught, so the blocking reap does come to an end.
EditorProcess::~EditorProcess() {
  if (!exited_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    reap(true);
  }
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
  vterm_free(vt_);
}

// A UART's buffer: while more than this waits for the line, the program's output stops.
constexpr std::size_t LineFifoBytes = 16;

// A positive baud makes pump() queue output in line_ and let it through at that pace; zero or less
// ends pacing. With flow control the harness also holds the slave side open, since that is where
// carryLine stops and restarts the program's output.
void EditorProcess::setPacedLink(int baud, bool flowControl) {
  int total = 0;
  if (baud <= 0) {
    // The rate is cleared before carryLine runs, which makes it pass on the whole queue at once
    // instead of the part that is due.
    baud_ = 0;
    carryLine(total);
    if (slave_ >= 0) {
      // Output is switched on again before the descriptor goes, or a stopped program would stay
      // blocked in its writes.
      tcflow(slave_, TCOON);
      close(slave_);
      slave_ = -1;
    }
    outputStopped_ = false;
    return;
  }
  // O_NOCTTY keeps this terminal from becoming the harness's own controlling terminal.
  if (flowControl && slave_ < 0) slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
  if (flowControl && slave_ < 0) throw std::runtime_error("cannot open the terminal's slave side");
  baud_ = baud;
  // The due bytes are counted from this moment, so the time and the count of carried bytes must be
  // reset together.
  lineSince_ = Clock::now();
  lineCarried_ = 0;
}

// The bytes the line has carried by now go to the screen; the program's output stops while
// the line is full and goes on once it has room.
void EditorProcess::carryLine(int& total) {
  std::size_t carry = line_.size();
  if (baud_ > 0) {
    const double seconds = std::chrono::duration<double>(Clock::now() - lineSince_).count();
    // A byte costs ten bits: at 9600 baud, 0.5 s makes 480 bytes due, and if 470 have been
    // carried, 10 go now. Counting from lineSince_ rather than from the last call keeps fractions
    // of a byte from being lost.
    const auto due = static_cast<std::uint64_t>(seconds * baud_ / 10.0);
    carry = std::min<std::size_t>(line_.size(), static_cast<std::size_t>(due - lineCarried_));
    // An idle line does not save up: what comes later goes at the line's pace.
    if (line_.empty()) {
      lineSince_ = Clock::now();
      lineCarried_ = 0;
    }
  }
  if (carry > 0) {
    // A reply set off by these bytes lands in heldAnswers_ or pendingKeys_, never in line_, so the
    // pointer stays good during the call.
    show(line_.data(), carry);
    output_.append(line_, 0, carry);
    outputBytes_ += carry;
    total += static_cast<int>(carry);
    line_.erase(0, carry);
    lineCarried_ += carry;
  }
  if (slave_ < 0) return;
  // 16 waiting bytes still let the program write; the 17th stops it.
  const bool full = line_.size() > LineFifoBytes;
  // The terminal is told only when the state changes, not on every round.
  if (full != outputStopped_) {
    tcflow(slave_, full ? TCOOFF : TCOON);
    outputStopped_ = full;
  }
}

int EditorProcess::rows() const {
  int rows = 0;
  int columns = 0;
  vterm_get_size(vt_, &rows, &columns);
  return rows;
}

int EditorProcess::columns() const {
  int rows = 0;
  int columns = 0;
  vterm_get_size(vt_, &rows, &columns);
  return columns;
}

// Rows and columns count from 1, as on the PC screen, while libvterm counts from 0. A position
// outside the screen gives a default Cell.
Cell EditorProcess::cell(int row, int column) const {
  Cell result;
  if (row < 1 || row > rows() || column < 1 || column > columns()) return result;
  VTermScreenCell raw{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &raw);
  // A cell never written holds 0 and reads as a space. Only the first code point is taken;
  // combining marks after it are left out.
  result.ch = raw.chars[0] == 0 ? U' ' : static_cast<char32_t>(raw.chars[0]);
  result.bold = raw.attrs.bold != 0;
  result.blink = raw.attrs.blink != 0;
  // This test comes first because a default colour in libvterm also carries an indexed or RGB
  // type, and would otherwise pass for one of those.
  if (VTERM_COLOR_IS_DEFAULT_FG(&raw.fg)) {
    result.color = 7;
  } else if (VTERM_COLOR_IS_INDEXED(&raw.fg)) {
    result.color = raw.fg.indexed.idx;
  } else {
    result.color = -1;  // a direct colour: no PC colour
  }
  // Bold turns the eight dark colours into the bright ones: bold 3 becomes 11, bold 7 becomes 15.
  // Indexes from 8 up and the -1 of a direct colour stay as they are.
  if (result.bold && result.color >= 0 && result.color < 8) result.color += 8;
  return result;
}

// These are the attributes that the next character written would get, not those of a cell on the
// screen. Colours follow the same rules as in cell(), so the two can be compared; ch keeps its
// default.
Cell EditorProcess::pen() const {
  const VTermState* state = vterm_obtain_state(vt_);
  VTermValue bold{};
  VTermValue blink{};
  VTermValue foreground{};
  vterm_state_get_penattr(state, VTERM_ATTR_BOLD, &bold);
  vterm_state_get_penattr(state, VTERM_ATTR_BLINK, &blink);
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &foreground);
  Cell result;
  result.bold = bold.boolean != 0;
  result.blink = blink.boolean != 0;
  if (VTERM_COLOR_IS_DEFAULT_FG(&foreground.color)) {
    result.color = 7;
  } else if (VTERM_COLOR_IS_INDEXED(&foreground.color)) {
    result.color = foreground.color.indexed.idx;
  } else {
    result.color = -1;
  }
  if (result.bold && result.color >= 0 && result.color < 8) result.color += 8;
  return result;
}

// Spaces at the end are cut, because libvterm cannot say whether the program wrote them or never
// touched the cells. A blank row gives an empty string.
std::string EditorProcess::row(int row) const {
  std::string text;
  for (int column = 1; column <= columns(); ++column) text += encodeUtf8(cell(row, column).ch);
  const auto end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

std::string EditorProcess::screenText() const {
  std::string text;
  for (int r = 1; r <= rows(); ++r) {
    if (r < 10) text += ' ';
    text += std::to_string(r) + "|" + row(r) + "\n";
  }
  return text;
}

// The position is turned from libvterm's count from 0 to the harness's count from 1, to match
// cell() and row().
CursorPosition EditorProcess::cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return CursorPosition{pos.row + 1, pos.col + 1};
}

// libvterm calls back from inside vterm_input_write, so the flag must be up for exactly that call.
// If it stayed up, the next key would be treated as a reply.
void EditorProcess::show(const char* bytes, std::size_t length) {
  showing_ = true;
  vterm_input_write(vt_, bytes, length);
  showing_ = false;
}

// Depending on answerDelay_, a reply is dropped, sent now or held. Even with no delay it joins the
// queue while older replies are held: if the delay is cut from 200 ms to 0, the new reply still
// goes out after the earlier ones.
void EditorProcess::answer(const char* bytes, std::size_t length) {
  if (answerDelay_ == NeverAnswer) return;
  if (answerDelay_.count() <= 0 && heldAnswers_.empty()) {
    send(bytes, length);
    return;
  }
  heldAnswers_.push_back(HeldAnswer{Clock::now() + answerDelay_, std::string(bytes, length)});
}

// The queue is strictly first in, first out: a reply that is due waits behind an earlier one that
// is not.
void EditorProcess::sendDueAnswers() {
  while (!heldAnswers_.empty() && heldAnswers_.front().due <= Clock::now()) {
    const std::string bytes = std::move(heldAnswers_.front().bytes);
    heldAnswers_.pop_front();
    send(bytes.data(), bytes.size());
  }
}

milliseconds EditorProcess::untilNextAnswer(milliseconds atMost) const {
  if (heldAnswers_.empty()) return atMost;
  // Rounded up, because poll takes whole milliseconds: 0.3 ms left must give 1, or pump() would
  // spin with a wait of 0. A reply overdue gives 0 through the clamp, which needs atMost to be
  // zero or more.
  const auto left = std::chrono::ceil<milliseconds>(heldAnswers_.front().due - Clock::now());
  return std::clamp(left, milliseconds(0), atMost);
}

// New bytes go behind those that the pty has not taken yet, so the child reads everything in the
// order it was sent.
void EditorProcess::send(const char* bytes, std::size_t length) {
  pendingKeys_.append(bytes, length);
  flushKeys();
}

void EditorProcess::flushKeys() {
  while (!pendingKeys_.empty() && !ptyClosed_) {
    const ssize_t written = write(master_, pendingKeys_.data(), pendingKeys_.size());
    if (written > 0) {
      // The pty may take only part of the bytes; the loop goes on with the rest.
      pendingKeys_.erase(0, static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && errno == EAGAIN) {
      return;  // the child is not reading yet: pump() writes the rest when it can
    } else {
      pendingKeys_.clear();  // the child has gone; its exit status tells the rest
    }
  }
}

void EditorProcess::beforeKey() {
  // A key right behind a lone Esc would be read as an Alt combination.
  while (Clock::now() - escapeSentAt_ < EscapeGap) {
    const auto left = std::chrono::duration_cast<milliseconds>(EscapeGap - (Clock::now() - escapeSentAt_));
    // With the pty closed, pump() would return at once every time and there is no reader left to
    // protect.
    if (pump(left) < 0) break;
  }
}

void EditorProcess::afterKey(bool loneEscape) {
  // Any other key sets the mark back to the clock's starting point, so the next key normally finds
  // the gap long over.
  escapeSentAt_ = loneEscape ? Clock::now() : Clock::time_point{};
}

// Each character goes through typeChar, so an Esc inside the text gets its gap as well.
void EditorProcess::type(std::string_view text) {
  for (const char32_t ch : decodeUtf8(text)) typeChar(ch);
}

void EditorProcess::typeLine(std::string_view text) {
  type(text);
  press(Key::Enter);
}

void EditorProcess::typeChar(char32_t ch, unsigned modifiers) {
  beforeKey();
  vterm_keyboard_unichar(vt_, ch, vtermModifiers(modifiers));
  // Only an Esc without modifiers can be mistaken for the start of a sequence, so only that one
  // makes the next key wait.
  afterKey(ch == 27 && modifiers == NoModifier);
}

void EditorProcess::press(Key key, unsigned modifiers) {
  beforeKey();
  vterm_keyboard_key(vt_, vtermKey(key), vtermModifiers(modifiers));
  afterKey(key == Key::Escape && modifiers == NoModifier);
}

void EditorProcess::pressFunction(int number, unsigned modifiers) {
  beforeKey();
  vterm_keyboard_key(vt_, static_cast<VTermKey>(VTERM_KEY_FUNCTION(number)),
                     vtermModifiers(modifiers));
  afterKey(false);
}

// The bytes bypass libvterm's key encoding and reach the child as given. An Esc at their end sets
// no gap; a scenario that sends one must do its own waiting.
void EditorProcess::sendBytes(std::string_view bytes) {
  beforeKey();
  send(bytes.data(), bytes.size());
  afterKey(false);
}

// Returns false when the pty is already closed or the kernel refuses, which it does without the
// needed privilege, so a scenario can tell that no hangup took place.
bool EditorProcess::hangUp() {
  if (ptyClosed_) return false;
  const char* slaveName = ptsname(master_);
  if (slaveName == nullptr) return false;
  const int slave = open(slaveName, O_RDWR | O_NOCTTY);
  if (slave < 0) return false;
  const bool done = ioctl(slave, TIOCVHANGUP) == 0;
  close(slave);
  return done;
}

// Setting master_ to -1 keeps the destructor from closing the number a second time, when it may
// already belong to another file. ptyClosed_ makes pump() and flushKeys() stop before they touch
// it.
void EditorProcess::closeTerminal() {
  if (master_ >= 0) close(master_);
  master_ = -1;
  ptyClosed_ = true;
}

void EditorProcess::sendSignal(int signalNumber) {
  // Once the child has been reaped, the system may give its pid to another process, so it must not
  // be signalled any more.
  if (!exited_ && pid_ > 0) kill(pid_, signalNumber);
}

// Asking the master gives the modes that the child set on its side. Both echo and line input must
// be on; a program in curses' usual key-by-key mode without echo gives false.
bool EditorProcess::lineModeOn() const {
  termios modes{};
  if (master_ < 0 || tcgetattr(master_, &modes) != 0) return false;
  return (modes.c_lflag & ECHO) != 0 && (modes.c_lflag & ICANON) != 0;
}

// One round of traffic: due replies and leftover keys go out, then it waits for output and takes
// in all there is. Returns the bytes that reached the screen, 0 for a quiet round, -1 once the pty
// has closed with nothing more to show. It may return well before the timeout, so callers loop
// against their own deadline.
int EditorProcess::pump(milliseconds timeout) {
  if (ptyClosed_) return -1;
  sendDueAnswers();
  flushKeys();
  // Writability is asked for only while keys wait; a pty is nearly always writable, and poll would
  // then return at once on every round.
  const short events = static_cast<short>(POLLIN | (pendingKeys_.empty() ? 0 : POLLOUT));
  pollfd fd{master_, events, 0};
  // A held answer goes when it is due.
  long long wait = std::max<long long>(0, untilNextAnswer(timeout).count());
  // A busy line carries on while this waits.
  if (!line_.empty()) wait = std::min(wait, 1LL);
  const int ready = poll(&fd, 1, static_cast<int>(wait));
  int total = 0;
  // A poll cut short by a signal counts as a quiet round; the caller's loop simply tries again.
  if (ready <= 0) {
    if (baud_ > 0) carryLine(total);
    return total;
  }
  if (fd.revents & POLLOUT) flushKeys();
  char buffer[8192];
  for (;;) {
    const ssize_t got = read(master_, buffer, sizeof buffer);
    // On a paced link nothing is shown yet: the bytes join the queue, and carryLine decides how
    // many go to the screen.
    if (got > 0 && baud_ > 0) {
      line_.append(buffer, static_cast<std::size_t>(got));
      continue;
    }
    if (got > 0) {
      show(buffer, static_cast<std::size_t>(got));
      output_.append(buffer, static_cast<std::size_t>(got));
      total += static_cast<int>(got);
      outputBytes_ += static_cast<std::uint64_t>(got);
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EAGAIN) {
      if (baud_ > 0) carryLine(total);
      return total;
    }
    ptyClosed_ = true;  // EIO or end of file: every holder of the slave side has gone
    // Output read in this round is reported first, so the caller can look at the screen; the next
    // call then returns -1.
    return total > 0 ? total : -1;
  }
}

::testing::AssertionResult EditorProcess::waitUntil(const std::function<bool()>& condition,
                                                    std::string_view what,
                                                    milliseconds deadline) {
  const auto until = Clock::now() + deadline;
  for (;;) {
    // The condition is tested before any waiting, so one that already holds passes even with a
    // deadline of 0.
    if (condition()) return ::testing::AssertionSuccess();
    const auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now());
    if (left.count() <= 0) break;
    // The slices of at most 100 ms have the condition tested again even when no output comes, as
    // it may depend on a file or on time.
    if (pump(std::min(left, milliseconds(100))) < 0) {
      if (condition()) return ::testing::AssertionSuccess();
      // This asks for the status without waiting; if the child has not been collected by then, the
      // message shows -1.
      reap(false);
      return ::testing::AssertionFailure()
             << "the program ended (status " << (exited_ ? decodeStatus(status_) : -1)
             << ") before " << what << "\nscreen:\n" << screenText()
             << "stderr:\n" << stderrText();
    }
  }
  return ::testing::AssertionFailure() << "timed out after " << deadline.count()
                                       << " ms waiting for " << what << "\nscreen:\n"
                                       << screenText() << "stderr:\n" << stderrText();
}

::testing::AssertionResult EditorProcess::waitForRow(int row, std::string_view text,
                                                     milliseconds deadline) {
  std::ostringstream what;
  what << "row " << row << " to read \"" << text << "\"";
  // The row must match in full. row() has cut the spaces at its end, so a text ending in a space
  // never matches, and an empty text waits for a blank row. The parameter hides the method's name,
  // hence this->.
  return waitUntil([&] { return this->row(row) == text; }, what.str(), deadline);
}

::testing::AssertionResult EditorProcess::waitForText(std::string_view text,
                                                      milliseconds deadline) {
  std::ostringstream what;
  what << "\"" << text << "\" on the screen";
  return waitUntil(
      [&] {
        // The text must lie within one row; a phrase that wraps onto the next is not found.
        for (int r = 1; r <= rows(); ++r) {
          if (row(r).find(text) != std::string::npos) return true;
        }
        return false;
      },
      what.str(), deadline);
}

// waitpid can collect a child only once, so the result is kept in exited_ and status_ and later
// calls do nothing. Blocking is used only after SIGKILL, where the end is certain.
void EditorProcess::reap(bool block) {
  if (exited_ || pid_ <= 0) return;
  int status = 0;
  pid_t done;
  do {
    done = waitpid(pid_, &status, block ? 0 : WNOHANG);
  } while (done < 0 && errno == EINTR);
  // Without blocking, waitpid returns 0 while the child still runs, and that must not count as an
  // exit.
  if (done == pid_) {
    exited_ = true;
    status_ = status;
  }
}

// The wait keeps pumping, because a child whose output nobody reads can block in a write and never
// reach its exit. Returns the code from decodeStatus, or -1 after a recorded failure when the
// deadline passes.
int EditorProcess::waitForExit(milliseconds deadline) {
  const auto until = Clock::now() + deadline;
  while (!exited_ && Clock::now() < until) {
    const auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now());
    if (pump(std::min(left, milliseconds(50))) < 0) {
      // The pty has closed; the exit status follows at once.
      while (!exited_ && Clock::now() < until) {
        reap(false);
        if (!exited_) std::this_thread::sleep_for(milliseconds(5));
      }
    } else {
      // The exit is asked for in every round, not only when the pty closes: another holder of the
      // slave side can keep it open after the child has ended.
      reap(false);
    }
  }
  if (!exited_) {
    ADD_FAILURE() << "the program did not end within " << deadline.count()
                  << " ms\nscreen:\n" << screenText() << "stderr:\n" << stderrText();
    // The child is ended here, so that a failed wait leaves nothing running for the rest of the
    // test.
    kill(pid_, SIGKILL);
    reap(true);
    return -1;
  }
  // The output written just before the exit may still wait on the pty.
  while (pump(milliseconds(0)) > 0) {
  }
  return decodeStatus(status_);
}

// libvterm gets the new size first: the ioctl makes the kernel send SIGWINCH, and the redraw that
// follows must meet a screen of the right size.
void EditorProcess::resize(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  vterm_set_size(vt_, rows, columns);
  ioctl(master_, TIOCSWINSZ, &size);
}

std::string EditorProcess::stderrText() const { return readWholeFile(stderrFile_); }

std::ostream& operator<<(std::ostream& out, const CursorPosition& position) {
  return out << "(row " << position.row << ", column " << position.column << ")";
}

// Always reads 80 columns, whatever the width of the terminal: a wider screen is cut there, and a
// narrower one is filled up with default cells.
std::string screenRow(const EditorProcess& editor, int row) {
  std::string text;
  for (int column = 1; column <= 80; ++column) text += encodeUtf8(editor.cell(row, column).ch);
  const auto end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// Only the folder's own entries are taken, and a subfolder stands as a fixed text in place of its
// contents. The map sorts by name, so two results compare equal whatever order the directory is
// listed in.
std::map<std::string, std::string> folderContents(const std::filesystem::path& folder,
                                                  KeptVersions kept) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (kept == KeptVersions::LeftOut && name == ".zozizavi-history") continue;
    if (entry.is_directory()) {
      contents[name] = "(a folder)";
      continue;
    }
    std::ifstream in(entry.path(), std::ios::binary);
    contents[name] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return contents;
}

// The markers are tried in this order, so the one returned need not be the first in the text. An
// empty string means that none was found.
std::string sanitizerReportIn(std::string_view text) {
  for (const std::string_view marker : {"runtime error:", "AddressSanitizer", "LeakSanitizer"}) {
    if (text.find(marker) != std::string_view::npos) return std::string(marker);
  }
  return {};
}

// --- the fixture ---

E2eTest::E2eTest() {
  // mkdtemp writes the chosen name over the six X's, so it needs a string it can change. Each test
  // gets a root of its own, and tests may run side by side.
  std::string pattern = (std::filesystem::temp_directory_path() / "zozizavi-e2e-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
  }
  root_ = pattern;
  // The program lists its working folder, so the harness keeps its own files beside it.
  folder_ = root_ / "work";
  std::filesystem::create_directory(folder_);
  // Versions that the folder cannot take go to the state folder: the scenario's own.
  setenv("XDG_STATE_HOME", (root_ / "state").c_str(), 1);
}

// The editors go first, so no child is still writing while the tree is removed. The error_code
// form is used because an exception out of a destructor would end the whole test run.
E2eTest::~E2eTest() {
  secondEditor_.reset();
  editor_.reset();
  std::error_code ignored;
  // A scenario may have made a file read-only; removal needs the folder writable only.
  std::filesystem::remove_all(root_, ignored);
}

// The editors are ended before their stderr files are read, so each file is complete. A sanitizer
// report thus fails the test even when the scenario itself noticed nothing.
void E2eTest::TearDown() {
  secondEditor_.reset();
  editor_.reset();
  for (int run = 1; run <= editorRuns_; ++run) {
    const std::string text = readWholeFile(root_ / ("stderr-" + std::to_string(run) + ".txt"));
    const std::string report = sanitizerReportIn(text);
    if (!report.empty()) ADD_FAILURE() << "the program reported " << report << ":\n" << text;
  }
}

void E2eTest::writeFile(const std::string& name, std::string_view bytes) const {
  std::ofstream out(folder_ / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + name);
}

// The journal names a process that has already ended, as if a program had died while holding it.
// The file itself must exist, since its device and inode make up the journal's name. The name
// comes back without a folder, even when the journal was written into a subfolder.
std::string E2eTest::writeJournalLeftBehind(const std::string& name,
                                            const std::string& content) const {
  const pid_t ended = endedProcess();
  const std::string path = (folder_ / name).string();
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) throw std::runtime_error("no file " + name);
  // For device 2049 and inode 77 this gives ".zozizavi-journal.2049.77".
  const std::string journal =
      ".zozizavi-journal." + std::to_string(info.st_dev) + "." + std::to_string(info.st_ino);
  const std::string beside = std::filesystem::path(name).parent_path().string();
  // The path and the content each follow a line with their length in bytes, so a reader need not
  // search for their end and both may hold line breaks. The path "/w/A.DAT" would stand after a
  // line with 8.
  writeFile(beside.empty() ? journal : beside + "/" + journal,
            "zozizavi journal\n" + std::to_string(ended) + "\n" + std::to_string(info.st_dev) +
                " " + std::to_string(info.st_ino) + "\n" + std::to_string(path.size()) + "\n" +
                path + "\n" + std::to_string(content.size()) + "\n" + content + "\nend\n");
  return journal;
}

std::string E2eTest::readFile(const std::string& name) const {
  if (!fileExists(name)) throw std::runtime_error("no file " + name);
  return readWholeFile(folder_ / name);
}

bool E2eTest::fileExists(const std::string& name) const {
  return std::filesystem::exists(folder_ / name);
}

// The count is text, not a number, so a scenario can also write one that is not valid.
void E2eTest::writeMaxFile(std::string_view count) const {
  writeFile("ZRVMAX.DAT", std::string(count) + "\r\n");
}

// Each value gets a line with a DOS ending: {61, 17} gives "61\r\n17\r\n".
std::string E2eTest::recordText(const std::vector<int>& values) {
  std::string text;
  for (const int value : values) text += std::to_string(value) + "\r\n";
  return text;
}

std::string E2eTest::defaultRobotRecord() {
  // 144 cells, all 0 but the five set below, and five more values after them make 149 lines.
  // values[9] is item 10: X = 9 div 9 + 1 = 2 and Y = 9 mod 9 + 1 = 1.
  std::vector<int> values(144, 0);
  // Item k is cell X = (k - 1) div 9 + 1, Y = (k - 1) mod 9 + 1.
  values[0] = 61;  // (1, 1)
  values[1] = 17;  // (1, 2)
  values[9] = 53;  // (2, 1)
  values[10] = 1;  // (2, 2)
  values[18] = 7;  // (3, 1)
  // explosives, chassis type, weapon type, heat sinks, armor
  values.insert(values.end(), {2, 1, 3, 3, 100});
  return recordText(values);
}

// Robots are numbered from 1, and with 0 only the file with the count is written.
void E2eTest::writeWorkspace(int robots) const {
  writeMaxFile(std::to_string(robots));
  for (int n = 1; n <= robots; ++n) {
    writeFile("ZARVDAT" + std::to_string(n) + ".DAT", defaultRobotRecord());
  }
}

EditorProcess& E2eTest::startEditor(const std::vector<std::string>& args,
                                    const Environment& environment, WindowSize size) {
  // The former editor is ended before the new one starts, so the two never share the folder.
  // References from earlier calls are dead from here on.
  editor_.reset();
  // Counted before the file name is built, so names start at stderr-1.txt, just as TearDown reads
  // them.
  ++editorRuns_;
  editor_ = std::make_unique<EditorProcess>(
      ZOZIZAVI_BINARY, args, folder_, root_ / ("stderr-" + std::to_string(editorRuns_) + ".txt"),
      environment, size);
  return *editor_;
}

CommandResult E2eTest::runEditorCommand(const std::vector<std::string>& args) {
  return runCommand(ZOZIZAVI_BINARY, args);
}

CommandResult E2eTest::runInit() { return runCommand(ZOZIZAVI_INIT_BINARY, {}); }

CommandResult E2eTest::runInit(const std::vector<std::string>& args) {
  return runCommand(ZOZIZAVI_INIT_BINARY, args);
}

CommandResult E2eTest::runPrint(const std::vector<std::string>& args) {
  return runCommand(ZOZIZAVI_PRINT_BINARY, args);
}

CommandResult E2eTest::runCheck(const std::vector<std::string>& args) {
  return runCommand(ZOZIZAVI_CHECK_BINARY, args);
}

CommandResult E2eTest::runHistory(const std::vector<std::string>& args) {
  return runCommand(ZOZIZAVI_HISTORY_BINARY, args);
}

CommandResult E2eTest::runMerge(const std::vector<std::string>& args) {
  return runCommand(ZOZIZAVI_MERGE_BINARY, args);
}

// The whole line is one argument to sh, so pipes, quotes and redirections work in it.
CommandResult E2eTest::runShell(const std::string& commandLine) {
  return runCommand("/bin/sh", {"-c", commandLine});
}

// Without root this does nothing, as changing the owner needs it; startEditorAsUser then starts
// the editor as the current user. lchown changes a symbolic link itself, not its target.
void E2eTest::handOver(const std::filesystem::path& path) const {
  if (::geteuid() == 0) {
    ASSERT_EQ(::lchown(path.c_str(), OtherUser, OtherUser), 0) << path;
  }
}

// The folder and its direct entries change hands; what lies inside subfolders does not.
void E2eTest::handOverWorkspace() const {
  handOver(folder_);
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) handOver(entry.path());
}

// As root, setpriv takes on the other user and group, drops the extra groups and then runs the
// editor in the same process, so pid_ stays right. The stderr file is opened before that, while
// still root, and stays open across the exec.
EditorProcess& E2eTest::startEditorAsUser(const Environment& environment) {
  if (::geteuid() != 0) return startEditor({}, environment);
  const std::string user = std::to_string(OtherUser);
  editor_.reset();
  ++editorRuns_;
  editor_ = std::make_unique<EditorProcess>(
      Setpriv,
      std::vector<std::string>{"--reuid=" + user, "--regid=" + user, "--clear-groups",
                               ZOZIZAVI_BINARY},
      folder_, root_ / ("stderr-" + std::to_string(editorRuns_) + ".txt"), environment);
  return *editor_;
}

void quit(EditorProcess& editor, int promptRow) {
  // A failed ASSERT leaves this function only, before a key is typed into a screen that is not the
  // prompt; the caller goes on unless it checks for the failure.
  ASSERT_TRUE(editor.waitForRow(promptRow, "CHOICE?"));
  editor.typeLine("13");
  EXPECT_EQ(editor.waitForExit(), 0);
}

void restoreDefaultProgram(EditorProcess& editor, int n) {
  ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
  editor.typeLine("1");
  ASSERT_TRUE(editor.waitForText("WHICH ROBOT?"));
  editor.typeLine(std::to_string(n));
  // The row under the prompt must turn blank before the prompt itself is checked, so that on
  // return the caller can type the next choice.
  ASSERT_TRUE(editor.waitForRow(ChoiceRow + 1, ""));
  ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
}

// Values from item 145 on are kept. The list must hold at least 144 values, as the fill does not
// check.
std::vector<int> withDefaultProgram(std::vector<int> values) {
  std::fill(values.begin(), values.begin() + 144, 0);
  // Items of cells (1, 1), (1, 2), (2, 1), (2, 2) and (3, 1), column by column.
  for (const auto& [item, code] : {std::pair{1, 61}, {2, 17}, {10, 53}, {11, 1}, {19, 7}}) {
    // Items count from 1 and the vector from 0: item 10, cell (2, 1), goes to index 9.
    values[static_cast<std::size_t>(item - 1)] = code;
  }
  return values;
}

// The first editor keeps running in the same folder. Both draw on one run counter, so their stderr
// files stay apart and TearDown checks both.
EditorProcess& E2eTest::startSecondEditor(const std::vector<std::string>& args) {
  secondEditor_.reset();
  ++editorRuns_;
  secondEditor_ = std::make_unique<EditorProcess>(
      ZOZIZAVI_BINARY, args, folder_, root_ / ("stderr-" + std::to_string(editorRuns_) + ".txt"));
  return *secondEditor_;
}

// Runs a program to its end and returns its exit code and what it wrote. Output goes to files
// rather than pipes, so the child cannot block on a full pipe while the harness only waits. The
// wait has no deadline.
CommandResult E2eTest::runCommand(const std::string& program,
                                  const std::vector<std::string>& args) {
  ExecArguments exec(program, args);
  const std::string outPath = (root_ / "command-out.txt").string();
  const std::string errPath = (root_ / "command-err.txt").string();
  const std::string folderText = folder_.string();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid == 0) {
    // No terminal at all: a program that tried to open one would fail visibly.
    setsid();
    const int in = open("/dev/null", O_RDONLY);
    // Truncation matters here: every command uses the same two files, and leftovers from the one
    // before would mix into the result.
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || dup2(in, STDIN_FILENO) < 0 ||
        dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0 ||
        chdir(folderText.c_str()) != 0) {
      _exit(126);
    }
    execve(exec.argv[0], exec.argv.data(), exec.envp.data());
    _exit(127);
  }
  int status = 0;
  // A signal can interrupt the wait; without the repeat, status would be decoded before it was
  // set.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  CommandResult result{decodeStatus(status), readWholeFile(outPath), readWholeFile(errPath)};
  // TearDown reads only the editors' stderr files, so a sanitizer report from a command has to be
  // caught here.
  const std::string report = sanitizerReportIn(result.err);
  if (!report.empty()) ADD_FAILURE() << program << " reported " << report << ":\n" << result.err;
  return result;
}

}  // namespace e2e
