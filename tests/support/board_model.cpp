/*
 * Keeps the board as a grid of square states, plays keys on it by the rules, and searches it for a
 * walk that ends in a win or boxed in. A step alters the board only when the move is accepted, and
 * the game's outcome is settled within that step. The search works on copies of the board, one for
 * each move tried, so going back only means dropping the last key from the shared key string. Its
 * step budget is shared by the whole search.
 */
#include "tests/support/board_model.h"

#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace vl::test {

const char* outcome_name(Outcome outcome) {
  switch (outcome) {
    case Outcome::win:
      return "win";
    case Outcome::loss:
      return "loss";
    case Outcome::rupture:
      return "break";
    case Outcome::ran_out:
      return "script ran out";
  }
  return "?";
}

// The grid has a border ring of used squares, so the neighbours of a square on the board can be
// looked up with no bounds check.
BoardModel::BoardModel(int n)
    : n_(n), squares_(static_cast<std::size_t>((n + 2) * (n + 2)), free_square) {
  for (int i = 0; i <= n + 1; ++i) {
    squares_[index(0, i)] = squares_[index(i, 0)] = used;
    squares_[index(n + 1, i)] = squares_[index(i, n + 1)] = used;
  }
  // For n = 8 this gives lround(2.0) + 1 = 3, and the goal mirrors it at 8 - 3 + 1 = 6.
  col_ = row_ = static_cast<int>(std::lround((n - 2) / 3.0)) + 1;
  const int goal_pos = n - col_ + 1;
  squares_[index(col_, row_)] = used;
  squares_[index(goal_pos, goal_pos)] = goal;
}

bool BoardModel::can_enter(int col, int row) const {
  const Square square = at(col, row);
  return square == free_square || (square == goal && moves_ >= threshold());
}

int BoardModel::onward(int col, int row) const {
  int count = 0;
  for (const Direction& d : Directions) {
    const int c = col + d.dcol, r = row + d.drow;
    if (c == col_ && r == row_) continue;  // the square left behind is filled
    const Square square = at(c, r);
    // Asked before the step is made, hence the + 1: with n = 5 the threshold is 22, so a 22nd move
    // already counts the goal as a way on.
    count += square == free_square || (square == goal && moves_ + 1 >= threshold());
  }
  return count;
}

bool BoardModel::any_move() const {
  for (const Direction& d : Directions)
    if (can_enter(col_ + d.dcol, row_ + d.drow)) return true;
  return false;
}

bool BoardModel::step(char key) {
  if (over()) return false;
  for (const Direction& d : Directions) {
    if (d.key != key) continue;
    const int c = col_ + d.dcol, r = row_ + d.drow;
    if (!can_enter(c, r)) return false;
    const Square entered = at(c, r);
    squares_[index(c, r)] = used;
    // Counted before any_move() runs, since the move that reaches the threshold may open a goal
    // next to the stone, which is then no loss.
    ++moves_;
    col_ = c;
    row_ = r;
    if (entered == goal) {
      outcome_ = Outcome::win;
    } else if (!any_move()) {
      outcome_ = Outcome::loss;
    }
    return true;
  }
  return false;
}

namespace {

class WalkSearch {
 public:
  WalkSearch(int n, WalkEnd end, long budget, std::mt19937_64* rng)
      : board_(n), end_(end), rng_(rng), budget_(budget) {}

  std::optional<std::string> find() {
    if (!search(board_)) return std::nullopt;
    return keys_;
  }

 private:
  bool search(const BoardModel& board) {
    if (end_ == WalkEnd::win && board.outcome() == Outcome::win) return true;
    if (end_ == WalkEnd::boxed_in && board.outcome() == Outcome::loss &&
        board.moves() >= board.threshold())
      return true;
    // A finished board costs no budget; each other position costs one step.
    if (board.over() || --budget_ < 0 || (end_ == WalkEnd::win && hopeless(board))) return false;
    struct Option {
      int ways;
      std::uint64_t tie;
      char key;
    };
    std::array<Option, 4> options{};
    std::size_t count = 0;
    for (const Direction& d : Directions) {
      const int c = board.col() + d.dcol, r = board.row() + d.drow;
      // Without a generator every tie is 0, and the sort below keeps equal moves in the order of
      // Directions.
      if (board.can_enter(c, r))
        options[count++] = {board.onward(c, r), rng_ != nullptr ? (*rng_)() : 0, d.key};
    }
    // At most four: an insertion sort.
    for (std::size_t i = 1; i < count; ++i) {
      for (std::size_t j = i; j > 0; --j) {
        const Option& a = options[j - 1];
        const Option& b = options[j];
        if (a.ways < b.ways || (a.ways == b.ways && a.tie <= b.tie)) break;
        std::swap(options[j - 1], options[j]);
      }
    }
    for (std::size_t i = 0; i < count; ++i) {
      BoardModel next = board;
      next.step(options[i].key);
      keys_ += options[i].key;
      if (search(next)) return true;
      keys_.pop_back();
      // Once the budget is spent, every level gives up instead of trying its remaining moves.
      if (budget_ < 0) return false;
    }
    return false;
  }

  // The goal opens with at most one square left free. A free square that the stone cannot
  // reach any more, or that has fewer than two ways in and out, is one the walk must leave free;
  // more than one of them and no win is left.
  bool hopeless(const BoardModel& board) {
    const int n = board.size();
    const int stride = n + 2;
    seen_.assign(static_cast<std::size_t>(stride * stride), false);
    auto open = [&](int c, int r) { return board.is_free(c, r) || board.is_goal(c, r); };
    std::vector<int>& todo = todo_;
    todo.clear();
    // Squares are packed as row * stride + col and unpacked with / and %.
    todo.push_back(board.row() * stride + board.col());
    seen_[static_cast<std::size_t>(todo.back())] = true;
    bool goal_reached = false;
    while (!todo.empty()) {
      const int at = todo.back();
      todo.pop_back();
      for (const Direction& d : Directions) {
        const int c = at % stride + d.dcol, r = at / stride + d.drow;
        const std::size_t i = static_cast<std::size_t>(r * stride + c);
        if (seen_[i] || !open(c, r)) continue;
        seen_[i] = true;
        if (board.is_goal(c, r)) {
          goal_reached = true;
          continue;  // the walk ends there
        }
        todo.push_back(r * stride + c);
      }
    }
    if (!goal_reached) return true;
    int left_free = 0;
    for (int r = 1; r <= n; ++r) {
      for (int c = 1; c <= n; ++c) {
        if (!board.is_free(c, r)) continue;
        int ways = 0;
        for (const Direction& d : Directions) {
          const int nc = c + d.dcol, nr = r + d.drow;
          // The stone's own square is used, not open, but it still serves as the way in.
          ways += open(nc, nr) || (nc == board.col() && nr == board.row());
        }
        if (!seen_[static_cast<std::size_t>(r * stride + c)] || ways < 2) ++left_free;
      }
    }
    // With n = 5 there are 23 free squares at the start; leaving two gives at most 21 moves, short
    // of the 22 that open the goal.
    return left_free > 1;
  }

  BoardModel board_;
  WalkEnd end_;
  // Scratch for hopeless(), refilled on each call; sharing it is fine because that call ends
  // before the search goes deeper.
  std::vector<bool> seen_;
  std::vector<int> todo_;
  std::mt19937_64* rng_;
  long budget_;  // steps left
  std::string keys_;
};

}  // namespace

std::optional<std::string> find_walk(int n, WalkEnd end, long budget, std::mt19937_64* rng) {
  return WalkSearch(n, end, budget, rng).find();
}

}  // namespace vl::test
