#include "tests/soak/soak_walk.h"

#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace vl::soak {

namespace {

std::size_t below(std::mt19937_64& rng, std::size_t n) {
  return rng() % n;
}

char random_key(std::mt19937_64& rng) {
  return Directions[below(rng, 4)].key;
}

// The enterable move with the fewest ways on, ties broken at random; the goal first when open.
char greedy_key(const BoardModel& board, std::mt19937_64& rng) {
  std::array<char, 4> best{};
  std::size_t count = 0;
  int fewest = 5;
  for (const Direction& d : Directions) {
    const int c = board.col() + d.dcol, r = board.row() + d.drow;
    if (!board.can_enter(c, r)) continue;
    const int ways = board.onward(c, r);
    if (ways < fewest) {
      fewest = ways;
      count = 0;
    }
    if (ways == fewest) best[count++] = d.key;
  }
  if (count == 0) return random_key(rng);
  return best[below(rng, count)];
}

}  // namespace

Walk play(int n, Player player, std::mt19937_64& rng) {
  Walk walk;
  if (player == Player::winner) {
    if (auto keys = test::find_walk(n, test::WalkEnd::win, 20'000, &rng)) {
      walk.keys = std::move(*keys);
      walk.outcome = Outcome::win;
      return walk;
    }
    player = Player::greedy;
  }
  BoardModel board(n);
  // Each key has at least one chance in four of being a move while one is possible, so the
  // game surely ends long before this.
  const std::size_t most = static_cast<std::size_t>(100 * n * n);
  while (!board.over() && walk.keys.size() < most) {
    const char key =
        player == Player::random || below(rng, 10) == 0 ? random_key(rng) : greedy_key(board, rng);
    board.step(key);
    walk.keys += key;
  }
  walk.outcome = board.outcome();
  return walk;
}

}  // namespace vl::soak
