// The hold on the ending signals: a signal sent while it lives waits, and takes effect once
// it ends; a hold inside another leaves them held until the outer one ends.
#include "console/text/ending_signals.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <csignal>

namespace {

volatile std::sig_atomic_t arrived = 0;

void countArrival(int) { arrived = arrived + 1; }

// Puts a counting handler on every ending signal, and the old ones back.
class CountedSignals {
 public:
  CountedSignals() {
    struct sigaction action {};
    action.sa_handler = countArrival;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < EndingSignals.size(); ++i) {
      sigaction(EndingSignals[i], &action, &previous_[i]);
    }
    arrived = 0;
  }
  ~CountedSignals() {
    for (std::size_t i = 0; i < EndingSignals.size(); ++i) {
      sigaction(EndingSignals[i], &previous_[i], nullptr);
    }
  }

 private:
  struct sigaction previous_[EndingSignals.size()] {};
};

TEST(EndingSignals, EachWaitsWhileHeldAndComesWhenTheHoldEnds) {
  const CountedSignals counted;
  for (const int signalNumber : EndingSignals) {
    arrived = 0;
    {
      const EndingSignalsHeld held;
      ASSERT_EQ(raise(signalNumber), 0);
      EXPECT_EQ(arrived, 0) << strsignal(signalNumber);
    }
    EXPECT_EQ(arrived, 1) << strsignal(signalNumber);
  }
}

TEST(EndingSignals, AnInnerHoldLeavesThemHeldUntilTheOuterEnds) {
  const CountedSignals counted;
  {
    const EndingSignalsHeld outer;
    {
      const EndingSignalsHeld inner;
      ASSERT_EQ(raise(SIGTERM), 0);
    }
    EXPECT_EQ(arrived, 0);
  }
  EXPECT_EQ(arrived, 1);
}

}  // namespace
