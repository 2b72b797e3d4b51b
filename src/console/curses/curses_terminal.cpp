// The terminal of the running program: the 80 x 25 PC screen drawn at the top left in PC
// colours by the screen writer over the terminal's description, keys read raw and decoded
// by the KeyDecoder, a notice instead of the screen while the window is too small, and the
// terminal given back on exit, on the usual signals, on a crash, on an uncaught exception
// and while the job is stopped (Ctrl+Z). An input that ends or fails ends the program as a
// hang-up does. Curses' own screen is never started: nothing but the writer draws, and the
// writer alone knows what the terminal shows.
#include "console/curses/curses_terminal.h"

#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <wchar.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/curses/terminal_strings.h"
#include "console/text/ending_signals.h"

namespace {

// Long enough for the bytes of one key to arrive together even over a slow link, short
// enough that a lone Esc feels immediate. ESCDELAY changes it, as for curses programs.
constexpr int DefaultEscapeWindowMs = 40;
// A refused key rings the bell only once the input has been quiet this long, so a burst of
// refused keys (a paste into a full entry) rings once rather than once a key.
constexpr int BellQuietMs = 5;
constexpr int MinimumRows = TextScreen::ScrollRows;
// A window being dragged changes size many times a second: the screen is drawn again once
// the changes have stopped for this long, or at the latest after the second, so that a
// long drag still shows.
constexpr int ResizeQuietMs = 10;
constexpr int ResizeLongestWaitMs = 200;
constexpr std::size_t MaxHeldKeys = 4096;
// A write that waits this long for room shows a link slower than the program's frames.
constexpr std::chrono::milliseconds BusyWrite{4};
// How often a frame that waits for a busy link looks at it again.
constexpr int LinkLookMs = 5;
// The status request (DSR), answered "in order" (CSI 0 n) once the terminal has shown all
// that came before it, wherever the bytes waited on the way: in a pseudo-terminal's buffer,
// a network's, a multiplexer's.
constexpr std::string_view StatusRequest = "\x1b[5n";
// A terminal that answers fast is asked now and then (after a while, or after so many bytes,
// a second on a line of 2400 baud), to find out when the link slows down; one that answers
// slowly, with every frame, so that one frame at a time is on the way.
constexpr std::chrono::milliseconds AskEvery{250};
constexpr std::size_t AskAfterBytes = 256;
constexpr std::chrono::milliseconds SlowAnswer{15};
// An answer this late (and later for a longer frame, as on a line of 1000 baud) is given
// up: the frames go on without it.
constexpr std::chrono::milliseconds AnswerGivenUpAfter{2000};
constexpr std::chrono::milliseconds AnswerGivenUpPerByte{10};
// A terminal that has not answered this many requests is taken as one that never answers.
constexpr int UnansweredRequestsAtMost = 3;
// On the way out (an exit or a stop) an answer still awaited is waited for this long, so
// that it does not land in the shell.
constexpr int LastAnswerWaitMs = 300;
// Input is read in pieces of up to this many bytes.
constexpr std::size_t ReadChunk = 4096;

// After an ending signal (console/text/ending_signals.h) the process ends with the default
// action, once the terminal is back.
// Crashes: the terminal comes back, then whatever handled them before (the default action,
// or a sanitizer's report) takes over.
constexpr std::array<int, 5> CrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Switches off what a program that broke off earlier may have left on: bracketed paste,
// the mouse reports of every kind, focus reports.
constexpr std::string_view StartResets =
    "\x1b[?2004l\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1004l\x1b[?1005l\x1b[?1006l\x1b[?1015l";

// Alt+key as Esc and the key (xterm's metaSendsEscape), the setting found saved first and
// given back on the way out: on its default setting xterm sends Alt+x as the letter "ø",
// which an entry would take as typed.
constexpr std::string_view AltSendsEscapeOn = "\x1b[?1036s\x1b[?1036h";
constexpr std::string_view AltSendsEscapeBack = "\x1b[?1036r";
// The cursor of the PC screen: a blinking underline, shape 3 of the cursor style sequence.
constexpr int BlinkingUnderline = 3;
// PC colours from 16 on blink.
constexpr std::uint8_t BlinkingColors = 16;

// Ctrl+Z, which raw mode delivers as a key instead of stopping the job.
const KeyText CtrlZKey(1, U'\x1a');

// What the terminal shows belongs to one process-wide session, so the handlers below reach
// it through these.
volatile std::sig_atomic_t inProgramMode = 0;
// For the signal handlers, which may call only async-signal-safe functions: the terminal
// modes found at start, and the terminal's own sequences that reset the colours, put the
// cursor on the last row, show the cursor, give the user's settings back and leave the
// full screen, prepared before any signal can come. Every way out sends the same.
struct termios startModes {};
bool startModesSaved = false;
struct termios programModes {};
std::array<char, 512> resetSequence{};
std::size_t resetLength = 0;
// What the program switches on each time it takes the terminal (the full screen, Alt as
// Esc plus the key, its cursor shape), and what gives the user's settings back.
std::string takeOverSequence;
std::string giveBackExtras;
// A SIGTSTP from outside: the job stops at the next wait for a key, where the program can
// give the terminal back properly and take it again on its return.
volatile std::sig_atomic_t stopRequested = 0;
// A size change: taken at the next wait for a key.
volatile std::sig_atomic_t resizeRequested = 0;
bool stopHandlerInstalled = false;
struct sigaction previousStop {};
struct sigaction previousResize {};
bool handlersInstalled = false;
bool exitHookRegistered = false;
std::array<struct sigaction, EndingSignals.size()> previousEnding{};
std::array<struct sigaction, CrashSignals.size()> previousCrash{};
std::terminate_handler previousTerminate = nullptr;

void writeAll(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t written = write(fd, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}

void writeAll(std::string_view bytes) { writeAll(STDOUT_FILENO, bytes.data(), bytes.size()); }

// The terminal back as it was: write(2) and tcsetattr only, so that a signal handler may
// call it too.
void leaveProgramMode() {
  if (inProgramMode == 0) return;
  inProgramMode = 0;
  const int savedErrno = errno;
  // Modes first: once the reset sequences show, the terminal is already back in line mode.
  if (startModesSaved) tcsetattr(STDIN_FILENO, TCSANOW, &startModes);
  writeAll(STDOUT_FILENO, resetSequence.data(), resetLength);
  errno = savedErrno;
}

// Appends bytes to a prepared sequence, all of them or, where they do not fit, none.
template <std::size_t Size>
void append(std::array<char, Size>& sequence, std::size_t& length, std::string_view bytes) {
  if (length + bytes.size() > sequence.size()) return;
  std::memcpy(sequence.data() + length, bytes.data(), bytes.size());
  length += bytes.size();
}

// The way out: the colours reset, the cursor on the last row, cleared (where a shell
// without the full-screen mode prompts next), the cursor shown, the cursor keys in their
// usual mode, the full screen left, the user's settings back. The last row changes with
// the window, so this is made again after each change.
void prepareReset(const TerminalControls& controls, int rows) {
  std::array<char, 512> sequence{};
  std::size_t length = 0;
  append(sequence, length, controls.exitAttributes);
  append(sequence, length, controls.originalColors);
  append(sequence, length, controls.cursorAddress(std::max(rows, 1) - 1, 0));
  append(sequence, length, controls.clearToLineEnd);
  append(sequence, length, controls.cursorVisible);
  append(sequence, length, controls.keypadOff);
  append(sequence, length, controls.exitFullScreen);
  append(sequence, length, giveBackExtras);
  // A signal that comes meanwhile finds a shorter reset rather than a half-made one.
  resetLength = 0;
  resetSequence = sequence;
  resetLength = length;
}

// Raw mode, as curses' raw(), noecho() and nonl() make it: Ctrl+C, Ctrl+S, Ctrl+Q and
// Ctrl+Z arrive as keys, Enter as a carriage return, and no line feed the writer sends
// becomes CR LF.
struct termios rawModes(const struct termios& modes) {
  struct termios raw = modes;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(ONLCR | OCRNL | ONLRET);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

// Inside tmux or screen a sequence for the terminal around them goes in their passthrough
// wrapping (tmux passes it on only with its allow-passthrough option on, and drops it
// otherwise); other terminals than xterm's family get none.
std::string forTheOuterTerminal(std::string_view sequence) {
  if (std::getenv("TMUX") != nullptr) {
    std::string wrapped = "\x1bPtmux;";
    for (const char c : sequence) {
      if (c == '\x1b') wrapped += '\x1b';
      wrapped += c;
    }
    return wrapped + "\x1b\\";
  }
  if (std::getenv("STY") != nullptr) return "\x1bP" + std::string(sequence) + "\x1b\\";
  const char* type = std::getenv("TERM");
  if (type != nullptr && std::string_view(type).starts_with("xterm")) return std::string(sequence);
  return {};
}

// The PC's cursor shape where the terminal can set it and set it back; empty elsewhere.
std::string cursorShape(const TerminalControls& controls) {
  if (controls.cursorStyleReset.empty() || !controls.cursorStyle) return {};
  return controls.cursorStyle(BlinkingUnderline);
}

// What taking the terminal sends: the full screen, the character sets as the writer
// expects them (the normal one in use), the whole window scrolling and insert mode off,
// whatever an earlier program left; then the Alt setting where the terminal is of xterm's
// family and the cursor shape where the terminal can set it and set it back.
void prepareTakeOver(const TerminalControls& controls, int rows) {
  takeOverSequence = controls.enterFullScreen;
  takeOverSequence += controls.characterSets;
  if (controls.scrollRegion) takeOverSequence += controls.scrollRegion(0, std::max(rows, 1) - 1);
  takeOverSequence += controls.exitInsertMode;
  takeOverSequence += forTheOuterTerminal(AltSendsEscapeOn);
  giveBackExtras = forTheOuterTerminal(AltSendsEscapeBack);
  if (!controls.cursorShape.empty()) {
    takeOverSequence += controls.cursorShape;
    giveBackExtras += controls.cursorStyleReset;
  }
}

void setDefaultAction(int signalNumber) {
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  sigemptyset(&defaultAction.sa_mask);
  sigaction(signalNumber, &defaultAction, nullptr);
}

void onSignal(int signalNumber, siginfo_t* info, void*) {
  leaveProgramMode();
  for (const int ending : EndingSignals) {
    if (ending != signalNumber) continue;
    // Blocked while this handler runs, the signal ends the process once it returns.
    setDefaultAction(signalNumber);
    raise(signalNumber);
    return;
  }
  for (std::size_t i = 0; i < CrashSignals.size(); ++i) {
    if (CrashSignals[i] != signalNumber) continue;
    struct sigaction before = previousCrash[i];
    if (!(before.sa_flags & SA_SIGINFO) && before.sa_handler == SIG_IGN) before.sa_handler = SIG_DFL;
    sigaction(signalNumber, &before, nullptr);
    // A real fault happens again when this handler returns; a signal sent by kill or
    // abort() must be sent once more.
    if (signalNumber == SIGABRT || info == nullptr || info->si_code <= 0) std::raise(signalNumber);
    return;
  }
}

[[noreturn]] void onTerminate() {
  leaveProgramMode();
  if (previousTerminate != nullptr) previousTerminate();
  std::abort();
}

void onExit() { leaveProgramMode(); }

void onStopSignal(int) { stopRequested = 1; }

void onResizeSignal(int) { resizeRequested = 1; }

// The job can be stopped and continued where a job-control shell started it: SIGTSTP is
// not ignored (nohup, a shell without job control), and the process is no session leader,
// which nobody could continue.
bool jobControlPossible(const struct sigaction& stopAction) {
  if ((stopAction.sa_flags & SA_SIGINFO) == 0 && stopAction.sa_handler == SIG_IGN) return false;
  return getpgrp() != getsid(0);
}

bool isIgnored(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

[[noreturn]] void failToInstall(const char* what) {
  throw std::runtime_error(std::string("cannot install the handler for ") + what + ": " +
                           std::strerror(errno));
}

// Throws, with nothing left installed, when a handler cannot be installed: the terminal
// is not taken over without a way to give it back.
void installHandlers() {
  if (!exitHookRegistered) {
    if (std::atexit(onExit) != 0) throw std::runtime_error("cannot register the exit hook");
    exitHookRegistered = true;
  }
  struct sigaction action {};
  action.sa_sigaction = onSignal;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  std::size_t ending = 0;
  std::size_t crash = 0;
  auto undo = [&] {
    for (std::size_t i = 0; i < ending; ++i) sigaction(EndingSignals[i], &previousEnding[i], nullptr);
    for (std::size_t i = 0; i < crash; ++i) sigaction(CrashSignals[i], &previousCrash[i], nullptr);
  };
  for (; ending < EndingSignals.size(); ++ending) {
    struct sigaction& before = previousEnding[ending];
    if (sigaction(EndingSignals[ending], nullptr, &before) != 0) {
      undo();
      failToInstall(strsignal(EndingSignals[ending]));
    }
    // A signal ignored by whoever started the program (nohup, say) stays ignored.
    if (isIgnored(before)) continue;
    if (sigaction(EndingSignals[ending], &action, nullptr) != 0) {
      undo();
      failToInstall(strsignal(EndingSignals[ending]));
    }
  }
  for (; crash < CrashSignals.size(); ++crash) {
    if (sigaction(CrashSignals[crash], &action, &previousCrash[crash]) != 0) {
      undo();
      failToInstall(strsignal(CrashSignals[crash]));
    }
  }
  if (sigaction(SIGTSTP, nullptr, &previousStop) != 0) {
    undo();
    failToInstall(strsignal(SIGTSTP));
  }
  if (jobControlPossible(previousStop)) {
    struct sigaction stop {};
    stop.sa_handler = onStopSignal;
    sigemptyset(&stop.sa_mask);
    if (sigaction(SIGTSTP, &stop, nullptr) != 0) {
      undo();
      failToInstall(strsignal(SIGTSTP));
    }
    stopHandlerInstalled = true;
  }
  // Restarted, so that a size change never fails a file's read or write on its way; the
  // wait for a key is never restarted and ends at once.
  struct sigaction resize {};
  resize.sa_handler = onResizeSignal;
  resize.sa_flags = SA_RESTART;
  sigemptyset(&resize.sa_mask);
  if (sigaction(SIGWINCH, &resize, &previousResize) != 0) {
    undo();
    if (stopHandlerInstalled) sigaction(SIGTSTP, &previousStop, nullptr);
    stopHandlerInstalled = false;
    failToInstall(strsignal(SIGWINCH));
  }
  previousTerminate = std::set_terminate(onTerminate);
  handlersInstalled = true;
}

void removeHandlers() {
  if (!handlersInstalled) return;
  for (std::size_t i = 0; i < EndingSignals.size(); ++i) {
    sigaction(EndingSignals[i], &previousEnding[i], nullptr);
  }
  for (std::size_t i = 0; i < CrashSignals.size(); ++i) {
    sigaction(CrashSignals[i], &previousCrash[i], nullptr);
  }
  if (stopHandlerInstalled) sigaction(SIGTSTP, &previousStop, nullptr);
  stopHandlerInstalled = false;
  sigaction(SIGWINCH, &previousResize, nullptr);
  std::set_terminate(previousTerminate);
  handlersInstalled = false;
}

int milliseconds(std::chrono::steady_clock::duration duration) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count());
}

// A character the terminal can show in one cell; anything else shows as "?".
char32_t displayable(char32_t c) {
  if (c >= U' ' && c < 0x7F) return c;  // most of the screen, without asking the locale
  if (c < 0x20 || c > 0x10FFFF || wcwidth(static_cast<wchar_t>(c)) != 1) return U'?';
  return c;
}

// A character in the bytes of a locale that is not UTF-8; "?" where it has none.
std::string localeBytes(char32_t c) {
  std::mbstate_t state{};
  std::array<char, 16> bytes{};
  const std::size_t length = wcrtomb(bytes.data(), static_cast<wchar_t>(c), &state);
  if (length == static_cast<std::size_t>(-1) || length > bytes.size()) return "?";
  return std::string(bytes.data(), length);
}

// The window's size as the terminal tells it; where it cannot, LINES and COLUMNS, then
// the description's.
void windowSize(int& rows, int& columns) {
  struct winsize size {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows = size.ws_row;
    columns = size.ws_col;
    return;
  }
  auto fromEnvironment = [](const char* name, int described) {
    const char* text = std::getenv(name);
    const int value = text != nullptr ? std::atoi(text) : 0;
    return value > 0 ? value : described;
  };
  rows = fromEnvironment("LINES", describedLines());
  columns = fromEnvironment("COLUMNS", describedColumns());
}

void sleepMs(int ms) {
  const timespec pause{ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&pause, nullptr);
}

// The plain C locale, which is what no locale setting at all gives, knows ASCII alone,
// while the terminal almost surely sends UTF-8: a typed letter such as é would be lost,
// and a file name with one would show as "?". Any other locale is left as it is.
void useUtf8WhereNoLocaleIsSet() {
  const char* characterType = std::setlocale(LC_CTYPE, nullptr);
  if (characterType == nullptr) return;
  const std::string_view name = characterType;
  if (name != "C" && name != "POSIX") return;
  // Where C.UTF-8 is missing the call fails and ASCII stays.
  std::setlocale(LC_CTYPE, "C.UTF-8");
}

// ESCDELAY as curses reads it: a whole number of milliseconds, 0 or more.
int escapeWindowFromEnvironment() {
  const char* text = std::getenv("ESCDELAY");
  if (text == nullptr || *text == '\0') return DefaultEscapeWindowMs;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || *end != '\0' || value < 0 || value > 60000) return DefaultEscapeWindowMs;
  return static_cast<int>(value);
}

// poll() on standard input: the events it reports, 0 when nothing came within timeoutMs.
short inputEvents(int timeoutMs) {
  struct pollfd input {};
  input.fd = STDIN_FILENO;
  input.events = POLLIN;
  for (;;) {
    const int ready = poll(&input, 1, timeoutMs);
    if (ready > 0) return input.revents;
    if (ready == 0 || errno != EINTR) return 0;
  }
}

// The input is gone for good (the terminal hung up, or its end of file came): the program
// ends as a hang-up ends it, with the terminal given back and nothing saved.
[[noreturn]] void endAsHungUp() {
  leaveProgramMode();
  setDefaultAction(SIGHUP);
  sigset_t hangUp;
  sigemptyset(&hangUp);
  sigaddset(&hangUp, SIGHUP);
  sigprocmask(SIG_UNBLOCK, &hangUp, nullptr);
  raise(SIGHUP);
  _exit(128 + SIGHUP);
}

}  // namespace

CursesTerminal::CursesTerminal() {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    throw std::runtime_error("standard input and output must be a terminal");
  }
  if (inProgramMode != 0 || handlersInstalled) {
    throw std::runtime_error("the terminal is already in use");
  }
  // Only the character type matters here (UTF-8 keys and output, character widths):
  // numbers, dates and messages are the program's own. Each further category costs files
  // to read at every start.
  std::setlocale(LC_CTYPE, "");
  useUtf8WhereNoLocaleIsSet();
  utf8Input_ = std::string_view(nl_langinfo(CODESET)) == "UTF-8";
  escapeWindowMs_ = escapeWindowFromEnvironment();
  startModesSaved = tcgetattr(STDIN_FILENO, &startModes) == 0;
  const char* typeName = std::getenv("TERM");
  if (typeName == nullptr || *typeName == '\0') {
    throw std::runtime_error("TERM is not set; it must name the type of the terminal, "
                             "such as xterm-256color");
  }
  std::string problem;
  if (!loadTerminalDescription(problem)) {
    throw std::runtime_error(std::string("cannot use the terminal type \"") + typeName + "\": " +
                             problem);
  }
  // A terminal that cannot place the cursor (TERM=dumb) would show a jumble of the screen.
  controls_ = terminalControls();
  if (!controls_.cursorAddress || controls_.cursorAddress(0, 0).empty()) {
    throw std::runtime_error(std::string("the terminal type \"") + typeName +
                             "\" cannot place the cursor; a full-screen terminal is needed");
  }
  controls_.cursorShape = cursorShape(controls_);
  // The status request is an ECMA-48 control: only a terminal of that kind is asked.
  asksStatus_ = controls_.cursorAddress(0, 0).starts_with("\x1b[");
  TerminalControls forTheWriter = controls_;
  if (!utf8Input_) forTheWriter.characterBytes = localeBytes;
  writer_ = std::make_unique<ScreenWriter>(std::move(forTheWriter));
  installHandlers();
  jobControl_ = stopHandlerInstalled;
  programModes = rawModes(startModes);
  // Sent at once, before the screen is set up, so that no mouse report or paste marker of
  // an earlier program comes in meanwhile; only to a terminal known to be usable, where
  // they cannot show as stray characters before a refusal.
  writeAll(StartResets);
  takeTerminal();
  // The screen itself comes with the first present(): an empty one drawn now would only
  // be sent before the first real one, while the start-up reads the robot files.
  if (tooSmall_) showSizeNotice();
}

CursesTerminal::~CursesTerminal() {
  // The screen a frame would be drawn from may be gone by now.
  framePending_ = false;
  restore();
  removeHandlers();
}

void CursesTerminal::readWindowSize() {
  windowSize(rows_, columns_);
  tooSmall_ = rows_ < MinimumRows || columns_ < TextScreen::Columns;
}

void CursesTerminal::takeTerminal() {
  readWindowSize();
  prepareTakeOver(controls_, rows_);
  prepareReset(controls_, rows_);
  if (startModesSaved) tcsetattr(STDIN_FILENO, TCSANOW, &programModes);
  writeAll(takeOverSequence);
  inProgramMode = 1;
  // An answer awaited before the terminal was given back went to whoever had it then.
  statusAsked_ = false;
  // Whatever the terminal showed, the next frame clears it and draws everything anew.
  writer_->forget();
}

void CursesTerminal::restore() {
  // The screen the program leaves is its last one, whatever the link's pace. It asks for
  // no answer: that would come once the terminal is no longer the program's.
  if (inProgramMode != 0 && framePending_) {
    givingBack_ = true;
    showAgain();
    givingBack_ = false;
  }
  // Once the terminal is back, an answer on its way would be read as typed by whatever
  // reads it next (a shell takes "ESC [ 0 n" as a bell and an "n", and "fg" becomes
  // "nfg"): it is taken first, also where the terminal has not answered yet, since its
  // first answer may be this one, or already in and not read (a stop from outside that
  // comes right after a frame).
  if (inProgramMode != 0) awaitAnswer(LastAnswerWaitMs);
  if (inProgramMode != 0 && bellWanted_) {
    writeAll(controls_.bell);
    bellWanted_ = false;
  }
  leaveProgramMode();
}

bool CursesTerminal::takeOverAgainIfRestored() {
  if (inProgramMode != 0) return false;
  takeTerminal();
  return true;
}

void CursesTerminal::suspend() {
  stopWanted_ = false;
  stopRequested = 0;
  restore();
  // The whole job stops, as it does on Ctrl+Z in line mode: the shell sees it stopped and
  // a shell that started the program stops with it. For this one signal the default
  // action holds; the process stays in kill() until it is continued.
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours {};
  sigaction(SIGTSTP, &stop, &ours);
  sigset_t stopSignal;
  sigemptyset(&stopSignal);
  sigaddset(&stopSignal, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stopSignal, nullptr);
  kill(0, SIGTSTP);
  sigaction(SIGTSTP, &ours, nullptr);
  // Continued: the program's modes again, the window measured again (it may have changed
  // meanwhile), and everything drawn anew, for the shell has written over the screen.
  resizeRequested = 0;
  if (takeOverAgainIfRestored()) showAgain();
}

void CursesTerminal::showAgain() {
  framePending_ = false;
  if (tooSmall_) {
    showSizeNotice();
  } else {
    draw();
  }
}

void CursesTerminal::present(const TextScreen& screen) {
  const bool tookOver = takeOverAgainIfRestored();
  ringWantedBell();
  wanted_ = &screen;
  cursorRow_ = screen.cursorRow();
  cursorColumn_ = std::min(screen.cursorColumnRaw(), TextScreen::Columns);
  cursorVisible_ = screen.cursorVisible();
  // While the window is too small its notice stays; the screen waits.
  if (tooSmall_ && !tookOver) return;
  // A terminal that answers fast has its answer in at once: on a fast link a frame never
  // waits for the next wait for a key.
  if (statusAsked_ && answersStatus() && lastAnswerTook_ < SlowAnswer) {
    awaitAnswer(static_cast<int>(SlowAnswer.count()));
  }
  // Typed-ahead keys, or a link still busy with the frames before: the newest frame waits,
  // to be drawn once the keys are taken and the link has room.
  if (!tookOver && (!held_.empty() || linkBehind())) {
    framePending_ = true;
  } else {
    showAgain();
  }
}

bool CursesTerminal::linkBehind() {
  // A terminal that answers status requests: the frame sent with the last request is still
  // on its way until the answer comes.
  if (statusAsked_ && Clock::now() - statusAskedAt_ > answerGivenUpAfter()) {
    statusAsked_ = false;
    if (!answersStatus()) ++unansweredRequests_;
  }
  if (statusAsked_ && answersStatus()) return true;
  // A serial line's driver holds what the line has not carried yet.
  int queued = 0;
  if (ioctl(STDOUT_FILENO, TIOCOUTQ, &queued) == 0 && queued > 0) return true;
  // A pseudo-terminal tells nothing of its queue, but a write that had to wait for room
  // shows a link that carries less than is sent: it is taken as busy for as long again as
  // that write waited, the time the bytes before it still need.
  return lastWriteTook_ >= BusyWrite && Clock::now() - lastWriteEnded_ < lastWriteTook_;
}

// A signal that ends the program waits until the frame is out whole, so that the reset its
// handler sends never lands inside an escape sequence.
void CursesTerminal::send(const Frame& frame) {
  const EndingSignalsHeld held;
  std::string bytes = writer_->update(frame);
  if (bytes.empty()) return;
  const bool ask = statusRequestWanted();
  if (ask) bytes += StatusRequest;
  bytesSinceAsked_ = ask ? 0 : bytesSinceAsked_ + bytes.size();
  const Clock::time_point start = Clock::now();
  writeAll(bytes);
  lastWriteEnded_ = Clock::now();
  lastWriteTook_ = lastWriteEnded_ - start;
  if (!ask) return;
  statusAsked_ = true;
  statusAskedAt_ = start;
  statusAskedBytes_ = bytes.size();
}

bool CursesTerminal::statusRequestWanted() const {
  if (!asksStatus_ || statusAsked_ || givingBack_) return false;
  if (!answersStatus() && unansweredRequests_ >= UnansweredRequestsAtMost) return false;
  if (answersStatus() && lastAnswerTook_ >= SlowAnswer) return true;
  return Clock::now() - statusAskedAt_ >= AskEvery || bytesSinceAsked_ >= AskAfterBytes;
}

CursesTerminal::Clock::duration CursesTerminal::answerGivenUpAfter() const {
  return AnswerGivenUpAfter + AnswerGivenUpPerByte * static_cast<long>(statusAskedBytes_);
}

void CursesTerminal::noteStatusAnswers() {
  if (decoder_.statusAnswers() == statusAnswersSeen_) return;
  statusAnswersSeen_ = decoder_.statusAnswers();
  if (!statusAsked_) return;
  statusAsked_ = false;
  lastAnswerTook_ = Clock::now() - statusAskedAt_;
}

// Only reads and decodes: a size change or a stop waits for the next wait for a key, and
// keys typed meanwhile are held for it.
void CursesTerminal::awaitAnswer(int withinMs) {
  const Clock::time_point until = Clock::now() + std::chrono::milliseconds(withinMs);
  while (statusAsked_ && Clock::now() < until) {
    if ((inputEvents(std::max(0, milliseconds(until - Clock::now()))) & POLLIN) == 0) return;
    std::array<unsigned char, ReadChunk> bytes{};
    const ssize_t got = read(STDIN_FILENO, bytes.data(), bytes.size());
    if (got <= 0) return;
    for (ssize_t i = 0; i < got; ++i) feedByte(bytes[static_cast<std::size_t>(i)]);
    noteStatusAnswers();
  }
}

// The window: the PC screen at the top left (its rows that fit), grey blanks around it,
// the key panel right of it where there is room.
void CursesTerminal::draw() {
  Frame frame(rows_, columns_);
  const int rows = wanted_ == nullptr ? 0 : std::min(rows_, TextScreen::Rows);
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= TextScreen::Columns; ++column) {
      const ScreenCell& cell = wanted_->cell(row, column);
      frame.at(row, column) = ScreenCell{displayable(cell.character), cell.color};
    }
  }
  drawKeyPanel(frame);
  // Row 25 is off screen in a window of 24 rows: the cursor hides rather than stray.
  frame.cursorVisible = wanted_ != nullptr && cursorVisible_ && cursorRow_ <= rows_;
  frame.cursorRow = cursorRow_;
  frame.cursorColumn = cursorColumn_;
  // A terminal that cannot hide its cursor shows it all the same: on the grid's blinking
  // cursor cell it marks the place the user works on rather than standing apart.
  if (!frame.cursorVisible) parkOnBlinkingCell(frame);
  send(frame);
}

namespace {

// The notice in lines of at most width columns, broken between its words. The size it
// needs comes first and a size is never broken, so "80 x 24" can be read in any window
// of 10 columns and 2 rows; the size the window has now starts a line of its own.
std::vector<std::string> sizeNoticeLines(int width, int columns, int rows) {
  const std::vector<std::vector<std::string>> paragraphs = {
      {"80 x 24", "or", "more", "needed:", "please", "make", "the", "window", "larger."},
      {"It", "is", "now", std::to_string(columns) + " x " + std::to_string(rows) + "."},
  };
  std::vector<std::string> lines;
  for (const std::vector<std::string>& words : paragraphs) {
    lines.emplace_back();
    for (const std::string& word : words) {
      std::string& line = lines.back();
      if (line.empty()) {
        line = word;
      } else if (static_cast<int>(line.size() + 1 + word.size()) <= width) {
        line += " " + word;
      } else {
        lines.push_back(word);
      }
    }
  }
  for (std::string& line : lines) {
    line.resize(std::min(line.size(), static_cast<std::size_t>(width)));
  }
  return lines;
}

}  // namespace

void CursesTerminal::parkOnBlinkingCell(Frame& frame) const {
  const int rows = std::min(frame.rows, TextScreen::Rows);
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= TextScreen::Columns; ++column) {
      if (frame.at(row, column).color < BlinkingColors) continue;
      frame.cursorRow = row;
      frame.cursorColumn = column;
      return;
    }
  }
}

void CursesTerminal::showSizeNotice() {
  if (rows_ <= 0 || columns_ <= 0) return;
  Frame frame(rows_, columns_);
  const std::vector<std::string> lines = sizeNoticeLines(std::max(columns_, 1), columns_, rows_);
  const int shown = std::min(static_cast<int>(lines.size()), rows_);
  const int top = std::max(0, (rows_ - shown) / 2);
  for (int i = 0; i < shown; ++i) {
    const std::string& text = lines[static_cast<std::size_t>(i)];
    const int left = std::max(0, (columns_ - static_cast<int>(text.size())) / 2);
    for (std::size_t c = 0; c < text.size(); ++c) {
      frame.at(top + i + 1, left + static_cast<int>(c) + 1).character =
          static_cast<unsigned char>(text[c]);
    }
  }
  send(frame);
}

void CursesTerminal::settleResize() {
  const Clock::time_point start = Clock::now();
  Clock::time_point quietSince = start;
  resizeRequested = 0;
  while (milliseconds(Clock::now() - start) < ResizeLongestWaitMs) {
    const int left = ResizeQuietMs - milliseconds(Clock::now() - quietSince);
    if (left <= 0) break;
    struct pollfd input {};
    input.fd = STDIN_FILENO;
    input.events = POLLIN;
    const int ready = poll(&input, 1, left);
    if (ready > 0) break;  // a key (or the end of the input): read next, after the redraw
    if (resizeRequested != 0) {
      // The next size change of a burst.
      resizeRequested = 0;
      quietSince = Clock::now();
    }
  }
  onResize();
}

void CursesTerminal::onResize() {
  readWindowSize();
  prepareReset(controls_, rows_);
  // The terminal may have cut or moved what it showed: all of it is drawn anew.
  writer_->forget();
  showAgain();
}

void CursesTerminal::hold(std::vector<KeyText> keys) {
  for (KeyText& key : keys) {
    // Where the job can stop, Ctrl+Z is no key but the stop, even while the window is too
    // small; the keys typed after it wait for the program's return.
    if (jobControl_ && key == CtrlZKey) {
      stopWanted_ = true;
      continue;
    }
    if (held_.size() < MaxHeldKeys) held_.push_back(std::move(key));
  }
}

// A size change (SIGWINCH) or a stop request (SIGTSTP) that comes just before a wait
// starts must not wait for the next key: the two signals are held back from the look at
// the flags until the wait, which lets them in as it begins, and a signal then ends the
// wait at once.
short CursesTerminal::waitForInput(int timeoutMs) {
  sigset_t held;
  sigset_t before;
  sigemptyset(&held);
  sigaddset(&held, SIGWINCH);
  sigaddset(&held, SIGTSTP);
  sigprocmask(SIG_BLOCK, &held, &before);
  short events = 0;
  if (resizeRequested == 0 && stopRequested == 0 && !stopWanted_) {
    struct pollfd input {};
    input.fd = STDIN_FILENO;
    input.events = POLLIN;
    const timespec limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
    if (ppoll(&input, 1, timeoutMs < 0 ? nullptr : &limit, &before) > 0) events = input.revents;
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return events;
}

bool CursesTerminal::readBytes(int timeoutMs) {
  const Clock::time_point start = Clock::now();
  const short events = waitForInput(timeoutMs);
  if (resizeRequested != 0) {
    settleResize();
    return false;
  }
  if ((events & POLLIN) != 0) {
    std::array<unsigned char, ReadChunk> bytes{};
    const ssize_t got = read(STDIN_FILENO, bytes.data(), bytes.size());
    if (got > 0) {
      for (ssize_t i = 0; i < got; ++i) feedByte(bytes[static_cast<std::size_t>(i)]);
      noteStatusAnswers();
      return true;
    }
    if (got == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) endAsHungUp();
  } else if ((events & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    endAsHungUp();
  }
  // A wait cut short never turns into a spin on a terminal that keeps failing.
  const int waited = milliseconds(Clock::now() - start);
  if (events != 0 && timeoutMs < 0) {
    sleepMs(10);
  } else if (events != 0 && waited < timeoutMs) {
    sleepMs(std::min(10, timeoutMs - waited));
  }
  return false;
}

void CursesTerminal::feedByte(std::uint8_t byte) {
  // A status answer right behind a lone Esc is no input: the Esc's window still counts
  // from the Esc, so that a key typed within it makes Alt and that key all the same.
  if (byte == 0x1b && inputPending()) escapeBeforeAnswer_ = lastCharacter_;
  const std::uint64_t answers = decoder_.statusAnswers();
  lastCharacter_ = Clock::now();
  if (utf8Input_) {
    for (const char32_t character : assembler_.feed(byte)) hold(decoder_.feed(character));
  } else {
    // A byte the locale's table does not know still arrives, as a character above 127.
    const wint_t wide = btowc(byte);
    hold(decoder_.feed(wide != WEOF ? static_cast<char32_t>(wide) : MalformedByte));
  }
  if (decoder_.statusAnswers() != answers && inputPending()) lastCharacter_ = escapeBeforeAnswer_;
}

bool CursesTerminal::inputWaiting(int withinMs) const {
  return !held_.empty() || inputPending() || (inputEvents(withinMs) & POLLIN) != 0;
}

void CursesTerminal::ringWantedBell() {
  if (!bellWanted_) return;
  // Bytes that are in may be no keys but the terminal's answers to status requests, which
  // must not hold the bell back: they are read first.
  while (held_.empty() && !inputPending() && (inputEvents(BellQuietMs) & POLLIN) != 0) {
    if (!readBytes(0)) break;
  }
  if (inputWaiting(0)) return;
  bellWanted_ = false;
  writeAll(controls_.bell);
}

KeyText CursesTerminal::readKey(int timeoutMs) {
  if (takeOverAgainIfRestored()) showAgain();
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
  bool waited = false;
  for (;;) {
    if (stopWanted_ || stopRequested != 0) suspend();
    if (!tooSmall_ && !held_.empty()) {
      KeyText key = std::move(held_.front());
      held_.pop_front();
      return key;
    }
    if (inputPending()) {
      // The rest of a character or an escape sequence gets its window even when the
      // caller's time is up; bytes that are in already are taken even when it has passed.
      const int left = escapeWindowMs_ - milliseconds(Clock::now() - lastCharacter_);
      if (!readBytes(std::max(left, 0)) &&
          milliseconds(Clock::now() - lastCharacter_) >= escapeWindowMs_) {
        for (const char32_t character : assembler_.flush()) hold(decoder_.feed(character));
        hold(decoder_.timeout());
      }
      continue;
    }
    if (framePending_ && !linkBehind()) showAgain();
    if (timeoutMs >= 0 && waited && Clock::now() >= deadline) return {};
    waited = true;
    ringWantedBell();
    int wait = timeoutMs < 0 ? -1 : std::max(0, milliseconds(deadline - Clock::now()));
    // While a frame waits for the link, the wait ends in time to look at the link again.
    if (framePending_ && (wait < 0 || wait > LinkLookMs)) wait = LinkLookMs;
    readBytes(wait);
  }
}

// The bell rings when the program next waits for input that is not there yet.
void CursesTerminal::bell() {
  if (takeOverAgainIfRestored()) showAgain();
  bellWanted_ = true;
}
