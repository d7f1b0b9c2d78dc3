/*
 * Runs the phases in order, since drawing and play need the geometry set_up_board() computes.
 */
#include "game/game.h"

namespace vl {

void Game::run_game() {
  show_title();
  ask_board_size();
  set_up_board();
  draw_board();
  play_game();
  check(8, Phase::end, 1);
  s_.runtime.end_program();
}

}  // namespace vl
