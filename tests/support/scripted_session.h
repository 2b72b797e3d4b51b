// A session of the program on a scripted terminal, as the screens above the console run in
// tests: keys are scripted on terminal, the screens draw on console.screen(), and session
// holds an empty workspace for the test to fill.
#pragma once

#include <utility>

#include "console/terminal/console.h"
#include "scripted_terminal.h"
#include "session/session.h"
#include "no_versions.h"

template <typename TerminalType>
struct ScriptedSessionOn {
  template <typename... TerminalArguments>
  explicit ScriptedSessionOn(TerminalArguments&&... arguments)
      : terminal(std::forward<TerminalArguments>(arguments)...) {}

  TerminalType terminal;
  Console console{terminal};
  Session session{console, {}, {}, noVersionsKept()};
};

using ScriptedSession = ScriptedSessionOn<ScriptedTerminal>;
