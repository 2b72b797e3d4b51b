// The terminal of the running program on ncurses: the 80 x 25 PC screen drawn at the top
// left in PC colours, keys read raw and decoded by the KeyDecoder, a notice instead of the
// screen while the window is too small, and the terminal given back on exit, on the usual
// signals, on a crash, on an uncaught exception and while the job is stopped (Ctrl+Z). An
// input that ends or fails ends the program as a hang-up does.
#include "console/terminal/curses_terminal.h"

// Without its macros, curses names such as move() and erase() cannot clash with C++ ones.
#define NCURSES_NOMACROS
#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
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

#include "console/terminal/terminal_strings.h"

namespace {

// Long enough for the bytes of one key to arrive together even over a slow link, short
// enough that a lone Esc feels immediate. ESCDELAY changes it, as for other curses programs.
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

// The ANSI colour of each PC colour 0 to 7 (PC 1 is blue, ANSI 1 is red, and so on);
// 8 to 15 are the bright ones in the same order.
constexpr std::array<short, 8> AnsiOfPcColor = {
    COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE,
};

// Signals after which the process ends with the default action, once the terminal is back.
constexpr std::array<int, 4> EndingSignals = {SIGTERM, SIGHUP, SIGQUIT, SIGINT};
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

// Ctrl+Z, which raw mode delivers as a key instead of stopping the job.
const KeyText CtrlZKey(1, U'\x1a');

// What the terminal shows belongs to one process-wide curses session, so the handlers
// below reach it through these.
volatile std::sig_atomic_t inCursesMode = 0;
// For the signal handlers, which may call only async-signal-safe functions (no endwin):
// the terminal modes found at start, and the terminal's own sequences that leave the
// full screen, show the cursor and reset the colours, prepared before any signal can come.
struct termios startModes {};
bool startModesSaved = false;
std::array<char, 256> resetSequence{};
std::size_t resetLength = 0;
// Beyond curses' own modes: what the program switches on each time it takes the terminal
// (Alt as Esc plus the key, its cursor shape) and what gives the user's settings back.
std::string takeOverExtras;
std::array<char, 128> giveBackExtras{};
std::size_t giveBackLength = 0;
// A SIGTSTP from outside: the job stops at the next wait for a key, where the program can
// give the terminal back properly and take it again on its return.
volatile std::sig_atomic_t stopRequested = 0;
bool stopHandlerInstalled = false;
struct sigaction previousStop {};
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

void leaveCursesMode() {
  if (inCursesMode == 0) return;
  inCursesMode = 0;
  endwin();
  writeAll(STDOUT_FILENO, giveBackExtras.data(), giveBackLength);
}

// Appends bytes to a prepared sequence, all of them or, where they do not fit, none.
template <std::size_t Size>
void append(std::array<char, Size>& sequence, std::size_t& length, std::string_view bytes) {
  if (length + bytes.size() > sequence.size()) return;
  std::memcpy(sequence.data() + length, bytes.data(), bytes.size());
  length += bytes.size();
}

void append(std::array<char, 256>& sequence, std::size_t& length, const char* bytes) {
  if (bytes != nullptr) append(sequence, length, std::string_view(bytes));
}

// What endwin() would send, for a signal handler that may not call it: the colours reset,
// the cursor on the last row (where a shell without the full-screen mode prompts next),
// the cursor shown, the user's settings back, the full screen left. The last row changes
// with the window, so this is made again after each change.
void prepareSignalReset() {
  std::array<char, 256> sequence{};
  std::size_t length = 0;
  append(sequence, length, terminalString(TerminalCapability::ExitAttributes));
  append(sequence, length, terminalString(TerminalCapability::CursorAddress, LINES - 1, 0));
  append(sequence, length, terminalString(TerminalCapability::CursorNormal));
  append(sequence, length, std::string_view(giveBackExtras.data(), giveBackLength));
  append(sequence, length, terminalString(TerminalCapability::ExitFullScreen));
  // A signal that comes meanwhile finds a shorter reset rather than a half-made one.
  resetLength = 0;
  resetSequence = sequence;
  resetLength = length;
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

// The extras for this terminal: the Alt setting where the terminal is of xterm's family,
// the cursor shape where the terminal can set it and set it back.
void prepareExtras() {
  takeOverExtras = forTheOuterTerminal(AltSendsEscapeOn);
  std::string giveBack = forTheOuterTerminal(AltSendsEscapeBack);
  const char* shapeReset = terminalString(TerminalCapability::CursorStyleReset);
  const std::string shape = terminalString(TerminalCapability::CursorStyle, BlinkingUnderline);
  if (shapeReset != nullptr && !shape.empty()) {
    takeOverExtras += shape;
    giveBack += shapeReset;
  }
  giveBackLength = 0;
  append(giveBackExtras, giveBackLength, giveBack);
}

// The terminal back as it was, from inside a signal handler: write(2) and tcsetattr only.
void leaveCursesModeFromSignal() {
  if (inCursesMode == 0) return;
  inCursesMode = 0;
  const int savedErrno = errno;
  // Modes first: once the reset sequences show, the terminal is already back in line mode.
  if (startModesSaved) tcsetattr(STDIN_FILENO, TCSANOW, &startModes);
  writeAll(STDOUT_FILENO, resetSequence.data(), resetLength);
  errno = savedErrno;
}

void setDefaultAction(int signalNumber) {
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  sigemptyset(&defaultAction.sa_mask);
  sigaction(signalNumber, &defaultAction, nullptr);
}

void onSignal(int signalNumber, siginfo_t* info, void*) {
  leaveCursesModeFromSignal();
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
  leaveCursesMode();
  if (previousTerminate != nullptr) previousTerminate();
  std::abort();
}

void onExit() { leaveCursesMode(); }

void onStopSignal(int) { stopRequested = 1; }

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
  // Before curses starts, which would put its own handler in place of the default one.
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
  std::set_terminate(previousTerminate);
  handlersInstalled = false;
}

int milliseconds(std::chrono::steady_clock::duration duration) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count());
}

// A character the terminal can show in one cell; anything else shows as "?".
wchar_t displayable(char32_t c) {
  const auto wide = static_cast<wchar_t>(c);
  if (c >= U' ' && c < 0x7F) return wide;  // most of the screen, without asking the locale
  if (c < 0x20 || c > 0x10FFFF || wcwidth(wide) != 1) return L'?';
  return wide;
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
  leaveCursesMode();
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
  if (inCursesMode != 0 || handlersInstalled) {
    throw std::runtime_error("the terminal is already in use");
  }
  // Only the character type matters here (UTF-8 keys, character widths, curses' wide
  // output): numbers, dates and messages are the program's own. Each further category
  // costs files to read at every start.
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
  installHandlers();
  jobControl_ = stopHandlerInstalled;
  screen_ = newterm(nullptr, stdout, stdin);
  if (screen_ == nullptr) {
    removeHandlers();
    const char* type = std::getenv("TERM");
    throw std::runtime_error(std::string("cannot use the terminal type \"") +
                             (type != nullptr ? type : "") + "\"");
  }
  // A terminal that cannot place the cursor (TERM=dumb) would show a jumble of the screen.
  if (terminalString(TerminalCapability::CursorAddress) == nullptr) {
    endwin();
    delscreen(screen_);
    screen_ = nullptr;
    removeHandlers();
    const char* type = std::getenv("TERM");
    throw std::runtime_error(std::string("the terminal type \"") + (type != nullptr ? type : "") +
                             "\" cannot place the cursor; a full-screen terminal is needed");
  }
  set_term(screen_);
  // Sent at once, before the screen is set up, so that no mouse report or paste marker of
  // an earlier program comes in meanwhile; only to a terminal known to be usable, where
  // they cannot show as stray characters before a refusal.
  writeAll(STDOUT_FILENO, StartResets.data(), StartResets.size());
  prepareExtras();
  prepareSignalReset();
  writeAll(STDOUT_FILENO, takeOverExtras.data(), takeOverExtras.size());
  inCursesMode = 1;

  // Raw mode: Ctrl+C, Ctrl+S, Ctrl+Q and Ctrl+Z arrive as keys (Ctrl+Z then stops the job
  // by the program's own path). The decoder reads the escape sequences itself, so the
  // keypad stays off and the cursor-key mode never matters. No meta(): its smm would make
  // xterm send Alt+x as "ø"; curses keeps the eighth bit of a byte on an 8-bit line anyway.
  raw();
  noecho();
  nonl();
  keypad(stdscr, FALSE);
  set_escdelay(escapeWindowMs_);
  setUpColors();

  tooSmall_ = LINES < MinimumRows || COLS < TextScreen::Columns;
  // The screen itself comes with the first present(): an empty one drawn now would only
  // be sent before the first real one, while the start-up reads the robot files.
  if (tooSmall_) showSizeNotice();
}

CursesTerminal::~CursesTerminal() {
  restore();
  removeHandlers();
  if (screen_ != nullptr) delscreen(screen_);
}

void CursesTerminal::restore() {
  if (inCursesMode != 0 && bellWanted_) {
    beep();
    bellWanted_ = false;
  }
  leaveCursesMode();
  cursorShown_ = -1;
}

bool CursesTerminal::takeOverAgainIfRestored() {
  if (inCursesMode != 0) return false;
  writeAll(STDOUT_FILENO, takeOverExtras.data(), takeOverExtras.size());
  inCursesMode = 1;
  // The next refresh switches the terminal back to the program's modes; everything on
  // it is drawn anew.
  redrawAll_ = true;
  cursorShown_ = -1;
  clearok(curscr, TRUE);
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
  // Continued: the program's modes again, and everything drawn anew, for the shell has
  // written over the screen meanwhile.
  if (takeOverAgainIfRestored()) showAgain();
}

void CursesTerminal::showAgain() {
  if (tooSmall_) {
    showSizeNotice();
  } else {
    draw();
  }
}

void CursesTerminal::setUpColors() {
  if (!has_colors() || start_color() == ERR) return;
  colors_ = true;
  boldForBright_ = COLORS < 16 || COLOR_PAIRS < 17;
  const int pairs = boldForBright_ ? 8 : 16;
  for (int pc = 0; pc < pairs; ++pc) {
    const short foreground = static_cast<short>(AnsiOfPcColor[pc & 7] + (pc >= 8 ? 8 : 0));
    init_pair(static_cast<short>(pc + 1), foreground, COLOR_BLACK);
  }
  // Blank space outside the 80 x 25 screen is grey on black like the screen itself.
  bkgdset(' ' | COLOR_PAIR(7 + 1));
}

void CursesTerminal::present(const TextScreen& screen) {
  const bool tookOver = takeOverAgainIfRestored();
  ringWantedBell();
  wanted_ = &screen;
  cursorRow_ = screen.cursorRow();
  cursorColumn_ = std::min(screen.cursorColumnRaw(), TextScreen::Columns);
  cursorVisible_ = screen.cursorVisible();
  // While the window is too small its notice stays; the screen waits.
  if (!tooSmall_ || tookOver) showAgain();
}

void CursesTerminal::draw() {
  if (redrawAll_) {
    erase();
    keyPanelDue_ = true;
  }
  const int rows = wanted_ == nullptr ? 0 : std::min(LINES, TextScreen::Rows);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < TextScreen::Columns; ++column) {
      const ScreenCell& cell = wanted_->cell(row + 1, column + 1);
      ScreenCell& shown = drawn_[row][column];
      // After erase() every cell is a grey blank already.
      if (redrawAll_ ? cell == ScreenCell{} : cell == shown) {
        shown = cell;
        continue;
      }
      drawCell(row, column, cell);
      shown = cell;
    }
  }
  redrawAll_ = false;
  if (keyPanelDue_) drawKeyPanel();
  placeCursor();
  refresh();
}

void CursesTerminal::drawCell(int row, int column, const ScreenCell& cell) {
  const int pc = cell.color & 15;
  attr_t attributes = A_NORMAL;
  short pair = 0;
  if (colors_) pair = static_cast<short>((boldForBright_ ? (pc & 7) : pc) + 1);
  if (pc >= 8 && (boldForBright_ || !colors_)) attributes |= A_BOLD;
  if ((cell.color & 16) != 0) attributes |= A_BLINK;
  const wchar_t text[2] = {displayable(cell.character), L'\0'};
  cchar_t styled{};
  setcchar(&styled, text, attributes, pair, nullptr);
  // Writing the bottom right cell reports an error because the cursor cannot move on;
  // the cell is written all the same.
  mvadd_wch(row, column, &styled);
}

void CursesTerminal::placeCursor() {
  // Row 25 is off screen in a window of 24 rows: the cursor hides rather than stray.
  const bool visible = cursorVisible_ && cursorRow_ <= LINES;
  if (visible) move(cursorRow_ - 1, cursorColumn_ - 1);
  if (cursorShown_ != (visible ? 1 : 0)) {
    curs_set(visible ? 1 : 0);
    cursorShown_ = visible ? 1 : 0;
  }
  leaveok(stdscr, visible ? FALSE : TRUE);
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

void CursesTerminal::showSizeNotice() {
  erase();
  const std::vector<std::string> lines = sizeNoticeLines(std::max(COLS, 1), COLS, LINES);
  const int shown = std::min(static_cast<int>(lines.size()), std::max(LINES, 0));
  const int top = std::max(0, (LINES - shown) / 2);
  for (int i = 0; i < shown; ++i) {
    const std::string& text = lines[static_cast<std::size_t>(i)];
    const int left = std::max(0, (COLS - static_cast<int>(text.size())) / 2);
    mvaddstr(top + i, left, text.c_str());
  }
  if (cursorShown_ != 0) {
    curs_set(0);
    cursorShown_ = 0;
  }
  leaveok(stdscr, TRUE);
  refresh();
}

void CursesTerminal::settleResize() {
  const Clock::time_point start = Clock::now();
  Clock::time_point quietSince = start;
  while (milliseconds(Clock::now() - start) < ResizeLongestWaitMs) {
    const int left = ResizeQuietMs - milliseconds(Clock::now() - quietSince);
    if (left <= 0) break;
    // The wait goes around curses, which would repaint its resized window each time.
    struct pollfd input {};
    input.fd = STDIN_FILENO;
    input.events = POLLIN;
    const int ready = poll(&input, 1, left);
    if (ready > 0) break;  // a key (or the end of the input): read next, after the redraw
    if (ready == 0 || errno != EINTR) continue;
    // A signal, most likely the next size change: curses takes it in. Marked untouched,
    // the resized window is not repainted on the way; the redraw below does it all.
    untouchwin(stdscr);
    wtimeout(stdscr, 0);
    const int next = wgetch(stdscr);
    if (next == KEY_RESIZE) {
      quietSince = Clock::now();
    } else if (next != ERR) {
      ungetch(next);
      break;
    }
  }
  onResize();
}

void CursesTerminal::onResize() {
  tooSmall_ = LINES < MinimumRows || COLS < TextScreen::Columns;
  prepareSignalReset();
  redrawAll_ = true;
  clearok(curscr, TRUE);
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

// A size change (SIGWINCH, which curses takes in) or a stop request (SIGTSTP) that comes
// just before a wait starts must not wait for the next key: the two signals are held back
// from the look at what is there until the wait, which lets them in as it begins, and a
// signal then ends the wait at once. Returns what curses has then: a byte, KEY_RESIZE, or
// ERR when the time ran out.
int CursesTerminal::waitAndRead(int timeoutMs) {
  wtimeout(stdscr, 0);
  if (timeoutMs == 0) return wgetch(stdscr);
  sigset_t held;
  sigset_t before;
  sigemptyset(&held);
  sigaddset(&held, SIGWINCH);
  sigaddset(&held, SIGTSTP);
  sigprocmask(SIG_BLOCK, &held, &before);
  int result = wgetch(stdscr);
  if (result == ERR && stopRequested == 0 && !stopWanted_) {
    struct pollfd input {};
    input.fd = STDIN_FILENO;
    input.events = POLLIN;
    const timespec limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
    ppoll(&input, 1, timeoutMs < 0 ? nullptr : &limit, &before);
    result = wgetch(stdscr);
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return result;
}

// Bytes are read one by one and put together here rather than by get_wch: after one
// malformed byte, get_wch swallows everything up to its buffer's length.
bool CursesTerminal::readByte(int timeoutMs) {
  const Clock::time_point start = Clock::now();
  const int result = waitAndRead(timeoutMs);
  if (result == KEY_RESIZE) {
    settleResize();
    return false;
  }
  if (result >= 0 && result <= 0xFF) {
    feedByte(static_cast<std::uint8_t>(result));
    return true;
  }
  if (result != ERR) return false;  // no other key codes come with the keypad off
  // No byte: the time ran out, a signal came, or the input has ended or failed; curses
  // tells these apart no further, so look at the input itself.
  const short events = inputEvents(0);
  if ((events & (POLLHUP | POLLERR | POLLNVAL)) != 0) endAsHungUp();
  if ((events & POLLIN) != 0) {
    // Readable, yet curses got nothing: a byte that came just now, or the end of file.
    unsigned char byte = 0;
    const ssize_t got = read(STDIN_FILENO, &byte, 1);
    if (got == 1) {
      feedByte(byte);
      return true;
    }
    if (got == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) endAsHungUp();
  }
  // A wait cut short never turns into a spin on a terminal that keeps failing.
  const int waited = milliseconds(Clock::now() - start);
  if (timeoutMs < 0) {
    napms(10);
  } else if (waited < timeoutMs) {
    napms(std::min(10, timeoutMs - waited));
  }
  return false;
}

void CursesTerminal::feedByte(std::uint8_t byte) {
  lastCharacter_ = Clock::now();
  if (utf8Input_) {
    for (const char32_t character : assembler_.feed(byte)) hold(decoder_.feed(character));
  } else {
    // A byte the locale's table does not know still arrives, as a character above 127.
    const wint_t wide = btowc(byte);
    hold(decoder_.feed(wide != WEOF ? static_cast<char32_t>(wide) : MalformedByte));
  }
}

bool CursesTerminal::inputWaiting(int withinMs) const {
  return !held_.empty() || inputPending() || (inputEvents(withinMs) & POLLIN) != 0;
}

void CursesTerminal::ringWantedBell() {
  if (!bellWanted_ || inputWaiting(BellQuietMs)) return;
  bellWanted_ = false;
  beep();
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
      if (!readByte(std::max(left, 0)) &&
          milliseconds(Clock::now() - lastCharacter_) >= escapeWindowMs_) {
        for (const char32_t character : assembler_.flush()) hold(decoder_.feed(character));
        hold(decoder_.timeout());
      }
      continue;
    }
    if (timeoutMs >= 0 && waited && Clock::now() >= deadline) return {};
    waited = true;
    ringWantedBell();
    readByte(timeoutMs < 0 ? -1 : std::max(0, milliseconds(deadline - Clock::now())));
  }
}

// The bell rings when the program next waits for input that is not there yet.
void CursesTerminal::bell() {
  if (takeOverAgainIfRestored()) showAgain();
  bellWanted_ = true;
}
