// The game: its variables and its five phases, run once each by run_game.
#pragma once

#include <cstdint>

#include "game/board.h"
#include "game/numeric.h"
#include "services/services.h"

namespace vl {

// Both stones are outlines of this radius and colour; the white one is filled in as well.
inline constexpr float StoneRadius = 8;
inline constexpr int StoneColour = 15;

class Game {
 public:
  explicit Game(Services& services) : board(services.runtime), s_(services) {}

  // The whole program: the five phases in order, one check point, the end. Does not return.
  [[noreturn]] void run_game();

  void show_title();      // title.cpp
  void ask_board_size();  // title.cpp
  void set_up_board();    // board_setup.cpp
  void draw_board();      // board_setup.cpp
  void play_game();       // play.cpp: returns once a win or a loss is announced

  // board_size * board_size - end_allowance: the goal square opens once `moves` reaches it.
  float goal_threshold() const { return board_size * board_size - end_allowance; }

  // The game variables; every number starts at 0 and nothing resets it.
  float board_size = 0;
  float end_allowance = 0;
  Board board;
  float stone_col = 0;
  float stone_row = 0;
  float goal_pos = 0;
  float moves = 0;
  float cell_size = 0;
  float half_cell = 0;
  float origin_x = 0;
  float origin_y = 0;
  float step_col = 0;
  float step_row = 0;
  float entered_value = 0;
  Text key_text;
  // The first counter serves the title's colours and long delay, the border and the grid; the
  // second only the title's short delay.
  float loop_counter = 0;
  float delay_counter = 0;

 private:
  enum class Phase : std::uint8_t { title = 1, size, set_up, draw, play, end };
  enum class Outcome { none, win, loss };

  // The check point at the start of a numbered step: `line` is the step's numbered line for
  // error reports (0: none); the address names phase and step.
  void check(std::uint8_t line, Phase phase, std::uint8_t step) {
    s_.runtime.statement_hook(
        Step{line, static_cast<std::uint16_t>(static_cast<unsigned>(phase) << 8 | step)});
  }

  // play.cpp
  bool read_direction();
  bool move_allowed();
  void make_move();
  Outcome judge_move();
  Condition can_move();
  void announce(Outcome outcome);

  Services& s_;
};

}  // namespace vl
