// A whole game of the largest size replayed on the headless machine: how much machine time (the
// title's delays, every click, the outcome) passes per second of real time.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/game.h"
#include "tests/support/played_game.h"
#include "tests/support/world.h"

namespace vl {
namespace {

constexpr int BoardSize = 17;

struct Square {
  int c, r;
};

// A winning walk on the 17 x 17 board, from the start (6, 6): every square but the goal (12, 12)
// once, in straight runs between these corners, ending with the step into the goal. (A plain
// depth-first search takes far too long on this size.)
std::vector<Square> winning_corners() {
  std::vector<Square> corners{{6, 6}, {1, 6}};
  for (int r = 5; r >= 1; --r) {  // columns 1..6 of rows 5..1, row by row
    const bool rightwards = r % 2 == 1;
    corners.push_back({rightwards ? 1 : 6, r});
    corners.push_back({rightwards ? 6 : 1, r});
  }
  for (int c = 7; c <= 17; ++c) {  // columns 7..17 of rows 1..6, column by column
    const bool downwards = c % 2 == 1;
    corners.push_back({c, downwards ? 1 : 6});
    corners.push_back({c, downwards ? 6 : 1});
  }
  for (int r = 7; r <= 11; ++r) {  // rows 7..11 whole
    const bool leftwards = r % 2 == 1;
    corners.push_back({leftwards ? 17 : 1, r});
    corners.push_back({leftwards ? 1 : 17, r});
  }
  for (int c = 1; c <= 10; ++c) {  // columns 1..10 of rows 12..17
    const bool downwards = c % 2 == 1;
    corners.push_back({c, downwards ? 12 : 17});
    corners.push_back({c, downwards ? 17 : 12});
  }
  // Around the goal: columns 11..13, then columns 14..17 of rows 17..13, then row 12 into it.
  corners.insert(corners.end(), {{11, 12}, {11, 17}, {12, 17}, {12, 13}, {13, 13}, {13, 17}});
  for (int r = 17; r >= 13; --r) {
    const bool rightwards = r % 2 == 1;
    corners.push_back({rightwards ? 14 : 17, r});
    corners.push_back({rightwards ? 17 : 14, r});
  }
  corners.insert(corners.end(), {{17, 12}, {13, 12}, {12, 12}});
  return corners;
}

// The play keys of the straight runs between the corners: 8 up, 5 down, 4 left, 6 right.
std::string keys_between(const std::vector<Square>& corners) {
  std::string keys;
  for (std::size_t i = 1; i < corners.size(); ++i) {
    const Square from = corners[i - 1];
    const Square to = corners[i];
    const char key = to.c > from.c ? '6' : to.c < from.c ? '4' : to.r > from.r ? '5' : '8';
    keys.append(static_cast<std::size_t>(std::abs(to.c - from.c) + std::abs(to.r - from.r)), key);
  }
  return keys;
}

void replay_game(benchmark::State& state) {
  const std::string walk = keys_between(winning_corners());
  // The title ended by a key, the size typed, then the whole walk.
  const std::string script =
      "idle\nkey Space\nidle\ntype " + std::to_string(BoardSize) + "\\r\nidle\ntype " + walk + "\n";
  double machine_seconds = 0;
  for (auto _ : state) {
    const auto played = std::make_unique<test::PlayedGame>(script);
    const Game& game = played->game;
    if (played->status != 0 || game.moves != static_cast<float>(walk.size()) ||
        game.stone_col != 12 || game.stone_row != 12) {
      state.SkipWithError("the replay did not win");
      break;
    }
    machine_seconds += std::chrono::duration<double>(played->w.machine.now()).count();
  }
  state.counters["moves"] = static_cast<double>(walk.size());
  state.counters["machine_s"] =
      benchmark::Counter(machine_seconds, benchmark::Counter::kAvgIterations);
  state.counters["machine_s_per_s"] =
      benchmark::Counter(machine_seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(replay_game)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vl
