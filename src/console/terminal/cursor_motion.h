// The cheapest way the terminal's description offers to move the cursor from one place to
// another: the absolute address, row and column addresses, relative moves by a count or
// one step at a time, carriage return and home.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "console/terminal/terminal_controls.h"

// Counted from 0. Unknown after the terminal was taken over, and after a character went
// into the last column, where terminals differ in what the cursor does next.
struct CursorPlace {
  bool known = false;
  int row = 0;
  int column = 0;
};

class CursorMotions {
 public:
  explicit CursorMotions(const TerminalControls& controls) : controls_(controls) {}

  // The bytes that move the cursor from from to (row, column); empty when it is there.
  std::string motion(const CursorPlace& from, int row, int column);
  // Their length, without building them.
  int cost(const CursorPlace& from, int row, int column);

 private:
  // One way to a place: the steps taken, in order, each as often as it is taken, and
  // what they cost together. Impossible where the terminal lacks a step.
  struct Route {
    bool possible = true;
    int cost = 0;
    std::vector<std::pair<const std::string*, int>> parts;
    void add(const std::string* part, int times = 1);
    void add(const Route& route);
  };

  Route cheapest(const CursorPlace& from, int row, int column);
  Route vertical(int from, int to);
  Route horizontal(int from, int to);
  // A control with a count (or a place) filled in, kept once made; nullptr where the
  // terminal lacks the control.
  const std::string* counted(const std::function<std::string(int)>& control,
                             std::vector<std::optional<std::string>>& kept, int count);
  const std::string* address(int row, int column);

  const TerminalControls& controls_;
  std::unordered_map<int, std::string> addresses_;
  std::vector<std::optional<std::string>> columnAddresses_;
  std::vector<std::optional<std::string>> rowAddresses_;
  std::vector<std::optional<std::string>> rightBy_;
  std::vector<std::optional<std::string>> leftBy_;
  std::vector<std::optional<std::string>> upBy_;
  std::vector<std::optional<std::string>> downBy_;
};
