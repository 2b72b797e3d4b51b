// The cheapest cursor motion among the forms the terminal has.
#include "console/terminal/cursor_motion.h"

#include <climits>

namespace {

// Builds candidate routes to a target place, adds up the bytes each would send and keeps the
// cheapest one the terminal can do. A route only points to control strings, the terminal's own or
// ones filled in and kept here, and bytes are joined for the winner alone. Within one query each
// kept vector is asked for a single index, so no later resize moves a string a route already
// points to. A quarter of INT_MAX leaves room to add a few costs without overflow.
constexpr int Impossible = INT_MAX / 4;

// Where a place of the window lies in the kept addresses: rows and columns are far below
// this on any terminal.
constexpr int AddressKey = 1 << 16;

}  // namespace

void CursorMotions::Route::add(const std::string* part, int times) {
  // A lacking control rules out the whole route, and this comes before the count check, so even
  // zero steps of it do.
  if (part == nullptr || part->empty()) {
    possible = false;
    return;
  }
  if (times <= 0) return;
  cost += static_cast<int>(part->size()) * times;
  parts.emplace_back(part, times);
}

void CursorMotions::Route::add(const Route& route) {
  possible = possible && route.possible;
  cost += route.cost;
  parts.insert(parts.end(), route.parts.begin(), route.parts.end());
}

const std::string* CursorMotions::counted(const std::function<std::string(int)>& control,
                                          std::vector<std::optional<std::string>>& kept,
                                          int count) {
  if (!control || count < 0) return nullptr;
  // Growing the vector moves its strings, so a returned pointer lasts only until a larger count is
  // asked of the same vector.
  if (static_cast<int>(kept.size()) <= count) kept.resize(static_cast<std::size_t>(count) + 1);
  std::optional<std::string>& made = kept[static_cast<std::size_t>(count)];
  if (!made) made = control(count);
  return made->empty() ? nullptr : &*made;
}

const std::string* CursorMotions::address(int row, int column) {
  // Row 2, column 5 becomes 131077; keys stay distinct while columns are below 65536.
  const int key = row * AddressKey + column;
  auto found = addresses_.find(key);
  if (found == addresses_.end()) {
    // Growth of the map leaves its strings in place, so pointers handed out earlier stay valid.
    found = addresses_.emplace(key, controls_.cursorAddress ? controls_.cursorAddress(row, column)
                                                            : std::string())
                .first;
  }
  return found->second.empty() ? nullptr : &found->second;
}

// The cheapest of the possible routes; an impossible one costs more than any other.
namespace {
template <typename Route>
const Route& cheaper(const Route& a, const Route& b) {
  const int costA = a.possible ? a.cost : Impossible;
  const int costB = b.possible ? b.cost : Impossible;
  return costB < costA ? b : a;
}
}  // namespace

CursorMotions::Route CursorMotions::vertical(int from, int to) {
  Route best;
  if (from == to) return best;
  // An empty route costs 0 and would beat any real one, so the search starts from an impossible
  // one.
  best.possible = false;
  Route absolute;
  absolute.add(counted(controls_.rowAddress, rowAddresses_, to));
  best = cheaper(best, absolute);
  const int steps = to > from ? to - from : from - to;
  Route byCount;
  byCount.add(counted(to > from ? controls_.cursorDownBy : controls_.cursorUpBy,
                      to > from ? downBy_ : upBy_, steps));
  best = cheaper(best, byCount);
  Route stepwise;
  stepwise.add(to > from ? &controls_.cursorDown : &controls_.cursorUp, steps);
  return cheaper(best, stepwise);
}

CursorMotions::Route CursorMotions::horizontal(int from, int to) {
  Route best;
  if (from == to) return best;
  best.possible = false;
  Route absolute;
  absolute.add(counted(controls_.columnAddress, columnAddresses_, to));
  best = cheaper(best, absolute);
  const int steps = to > from ? to - from : from - to;
  Route byCount;
  byCount.add(counted(to > from ? controls_.cursorRightBy : controls_.cursorLeftBy,
                      to > from ? rightBy_ : leftBy_, steps));
  best = cheaper(best, byCount);
  Route stepwise;
  stepwise.add(to > from ? &controls_.cursorRight : &controls_.cursorLeft, steps);
  best = cheaper(best, stepwise);
  if (to < from) {
    // Back to the first column, then on from there.
    Route fromStart;
    fromStart.add(&controls_.carriageReturn);
    // From column 70 to 2, a one-byte return and two one-byte steps right cost 3, against 68
    // single steps left. The inner call moves right, so it never enters this branch again.
    if (to > 0) fromStart.add(horizontal(0, to));
    best = cheaper(best, fromStart);
  }
  return best;
}

CursorMotions::Route CursorMotions::cheapest(const CursorPlace& from, int row, int column) {
  if (from.known && from.row == row && from.column == column) return Route{};
  Route best;
  best.add(address(row, column));
  if (row == 0 && column == 0) {
    Route home;
    home.add(&controls_.cursorHome);
    best = cheaper(best, home);
  }
  Route addresses;
  addresses.add(counted(controls_.rowAddress, rowAddresses_, row));
  addresses.add(counted(controls_.columnAddress, columnAddresses_, column));
  best = cheaper(best, addresses);
  // Relative moves need a known start. The horizontal part begins at from.column, so it relies on
  // the vertical controls keeping the column.
  if (from.known) {
    Route relative = vertical(from.row, row);
    relative.add(horizontal(from.column, column));
    best = cheaper(best, relative);
  }
  return best;
}

std::string CursorMotions::motion(const CursorPlace& from, int row, int column) {
  const Route route = cheapest(from, row, column);
  std::string bytes;
  // Having no route also gives an empty string; cost() tells the cases apart, with 0 for already
  // there and Impossible here.
  if (!route.possible) return bytes;
  bytes.reserve(static_cast<std::size_t>(route.cost));
  for (const auto& [part, times] : route.parts) {
    for (int i = 0; i < times; ++i) bytes += *part;
  }
  return bytes;
}

int CursorMotions::cost(const CursorPlace& from, int row, int column) {
  const Route route = cheapest(from, row, column);
  return route.possible ? route.cost : Impossible;
}
