// A whole game played from a key script, to its end, in one line:
// `test::PlayedGame game("idle\nkey Space\n...");` then read game.status, game.w, game.game.
#pragma once

#include <string_view>

#include "game/game.h"
#include "tests/support/world.h"

namespace vl::test {

// Plays the game of `game`'s world to its end, from the start-up checks on; the exit status.
inline int play_game(World& w, Game& game) {
  return run_to_end([&] {
    w.s.runtime.start();
    game.run_game();
  });
}

// A world made for the script, and its game played through.
struct PlayedGame {
  explicit PlayedGame(std::string_view script, bool redirected = false)
      : w(script, redirected), game(w.s), status(play_game(w, game)) {}
  PlayedGame(const PlayedGame&) = delete;
  PlayedGame& operator=(const PlayedGame&) = delete;

  World w;
  Game game;
  int status;  // the exit status the program ended with
};

}  // namespace vl::test
