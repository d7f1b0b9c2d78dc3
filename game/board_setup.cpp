// The board model for the chosen size, and its picture.
#include "game/game.h"

namespace vl {

void Game::set_up_board() {
  check(1, Phase::set_up, 1);
  board.create(board_size + 1);
  check(1, Phase::set_up, 2);
  loop_counter = 0;
  const float border = board_size + 1;
  while (loop_counter <= border) {
    check(1, Phase::set_up, 3);
    board.at(0, loop_counter) = SQ_USED;
    board.at(loop_counter, 0) = SQ_USED;
    board.at(board_size + 1, loop_counter) = SQ_USED;
    board.at(loop_counter, board_size + 1) = SQ_USED;
    check(1, Phase::set_up, 4);
    loop_counter += 1;
  }
  check(1, Phase::set_up, 5);
  stone_col = static_cast<float>(to_integer(s_.runtime, (board_size - 2) / 3) + 1);
  check(1, Phase::set_up, 6);
  goal_pos = board_size - stone_col + 1;
  stone_row = stone_col;
  check(1, Phase::set_up, 7);
  board.at(stone_col, stone_col) = SQ_USED;
  board.at(goal_pos, goal_pos) = SQ_GOAL;
  check(1, Phase::set_up, 8);
  cell_size = 20;
  // The board's origin is a whole pixel and puts the grid, which spans (N + 1) cells from the
  // origin less the undrawn border cell, in the middle of the screen: x from 320 - 10N to
  // 320 + 10N, y from 240 - 10N to 240 + 10N, so every size from 5 to 17 is wholly on screen.
  origin_x = 300 - 10 * board_size;
  check(1, Phase::set_up, 9);
  half_cell = cell_size / 2;
  origin_y = 220 - 10 * board_size;
}

void Game::draw_board() {
  check(1, Phase::draw, 1);
  loop_counter = 0;
  const float last_line = board_size;
  const float first = cell_size;
  const float span = cell_size + board_size * cell_size;
  while (loop_counter <= last_line) {
    const float offset = cell_size + loop_counter * cell_size;
    check(1, Phase::draw, 2);
    s_.screen.draw_line(origin_x + first, origin_y + offset, origin_x + span, origin_y + offset);
    check(1, Phase::draw, 3);
    s_.screen.draw_line(origin_x + offset, origin_y + first, origin_x + offset, origin_y + span);
    check(1, Phase::draw, 4);
    loop_counter += 1;
  }
  check(1, Phase::draw, 5);
  s_.screen.draw_circle(stone_col * cell_size + origin_x + half_cell,
                        stone_col * cell_size + origin_y + half_cell, StoneRadius, StoneColour);
  const float goal_x = goal_pos * cell_size + origin_x + half_cell;
  const float goal_y = goal_pos * cell_size + origin_y + half_cell;
  check(1, Phase::draw, 6);
  s_.screen.draw_circle(goal_x, goal_y, StoneRadius, StoneColour);
  check(1, Phase::draw, 7);
  s_.screen.flood_fill(goal_x, goal_y, StoneColour, StoneColour);
}

}  // namespace vl
