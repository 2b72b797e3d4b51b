// The signals that end a program of this package (a terminal closed, a kill, Ctrl+C or
// Ctrl+\ from outside), and a hold on them around what must not be cut in two: a file's
// rewrite in place, a frame on its way to the terminal. What every program of the process
// shares, beside its command line and its standard streams.
#pragma once

#include <signal.h>

#include <array>

inline constexpr std::array<int, 4> EndingSignals = {SIGTERM, SIGHUP, SIGQUIT, SIGINT};

// Holds the ending signals back while it lives: one that comes meanwhile takes effect (ends
// the program, or runs its handler) as soon as the hold ends.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t ending;
    sigemptyset(&ending);
    for (const int signalNumber : EndingSignals) sigaddset(&ending, signalNumber);
    sigprocmask(SIG_BLOCK, &ending, &previous_);
  }
  ~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};
