// A model of the board and its rules, and a search for walks on it: the tests and the soak use
// it to find play keys and to know how a game must end.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace vl::test {

enum class Outcome { win, loss, rupture, ran_out };

const char* outcome_name(Outcome outcome);

// The rules of a board of size n: start and goal on the main diagonal, every square left is
// filled, the goal opens once `moves` reaches n * n - 3 (the game allows three for every size,
// so that even boards can be won too), a move into the goal wins, a stone with no square left to
// enter loses.
class BoardModel {
 public:
  explicit BoardModel(int n);

  // Tries the move of key '8', '5', '4' or '6'; false when the game refuses it.
  bool step(char key);
  bool over() const { return outcome_ != Outcome::ran_out; }
  Outcome outcome() const { return outcome_; }  // ran_out while the game goes on

  // For the players.
  bool can_enter(int col, int row) const;
  bool is_free(int col, int row) const { return at(col, row) == free_square; }
  bool is_goal(int col, int row) const { return at(col, row) == goal; }
  int onward(int col, int row) const;  // squares enterable from (col, row) after stepping there
  int col() const { return col_; }
  int row() const { return row_; }
  int size() const { return n_; }
  int moves() const { return moves_; }
  int threshold() const { return n_ * n_ - 3; }

 private:
  enum Square : std::uint8_t { free_square, used, goal };
  Square at(int col, int row) const { return squares_[index(col, row)]; }
  std::size_t index(int col, int row) const {
    return static_cast<std::size_t>(row * (n_ + 2) + col);
  }
  bool any_move() const;

  int n_;
  int col_, row_;
  int moves_ = 0;
  Outcome outcome_ = Outcome::ran_out;
  std::vector<Square> squares_;
};

struct Direction {
  char key;
  int dcol, drow;
};
inline constexpr Direction Directions[] = {{'8', 0, -1}, {'5', 0, 1}, {'4', -1, 0}, {'6', 1, 0}};

// How a searched walk must end: entering the goal, or boxed in once the goal is open, away
// from it.
enum class WalkEnd { win, boxed_in };

// Depth-first search from the start of a board of size n, fewest ways on first, for a walk of
// direction keys that ends as `end` asks. Equal moves go in key order, or by `rng` when given.
// Nothing when there is none, or none within `budget` steps.
std::optional<std::string> find_walk(int n, WalkEnd end,
                                     long budget = std::numeric_limits<long>::max(),
                                     std::mt19937_64* rng = nullptr);

}  // namespace vl::test
