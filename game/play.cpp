// The play loop: direction keys, the refusals, the move, and the outcome.
#include <string_view>

#include "game/game.h"

namespace vl {
namespace {

struct Direction {
  int code;  // the key's character code
  float col;
  float row;
};
// Tried in this order: up, down, left, right.
constexpr Direction Directions[] = {{'8', 0, -1}, {'5', 0, 1}, {'4', -1, 0}, {'6', 1, 0}};

// A square left behind is painted inside its grid lines: from 1 to 19 pixels past its corner.
constexpr float SquareInsetNear = 1;
constexpr float SquareInsetFar = 19;
constexpr int VisitedColour = 9;

struct Note {
  int frequency;   // Hz
  float duration;  // tone-clock ticks
};
constexpr Note Click{37, 1};
constexpr Note WinTune[] = {{100, 5}, {120, 5}, {140, 8}};
constexpr Note LossTune[] = {{140, 5}, {120, 5}, {100, 8}};

constexpr std::string_view WinMessage = " Vyhral jste!";
constexpr std::string_view LossMessage = " Prohral jste.";

}  // namespace

void Game::play_game() {
  Outcome outcome = Outcome::none;
  while (outcome == Outcome::none) {
    check(2, Phase::play, 1);
    key_text = s_.text.poll_key();
    if (!read_direction() || !move_allowed()) continue;
    make_move();
    outcome = judge_move();
  }
  announce(outcome);
}

// Steps 2 to 6: anything but the four direction keys is dropped.
bool Game::read_direction() {
  std::uint8_t step = 2;
  for (const Direction& d : Directions) {
    check(2, Phase::play, step++);
    if (TextService::text_equal(key_text, s_.text.char_string(d.code))) {
      step_col = d.col;
      step_row = d.row;
      return true;
    }
  }
  check(2, Phase::play, 6);
  return false;
}

// Steps 7 to 10: off the board, onto a visited square, onto the goal too early.
bool Game::move_allowed() {
  const float col = stone_col + step_col;
  const float row = stone_row + step_row;
  check(3, Phase::play, 7);
  if (is_true(cond_or(condition(col < 1), condition(col > board_size)))) return false;
  check(3, Phase::play, 8);
  if (is_true(cond_or(condition(row < 1), condition(row > board_size)))) return false;
  check(3, Phase::play, 9);
  if (board.at(col, row) == SQ_USED) return false;
  check(3, Phase::play, 10);
  return !is_true(
      cond_and(condition(board.at(col, row) == SQ_GOAL), condition(moves < goal_threshold())));
}

// Steps 11 to 13: fill the square being left, click, mark the target, draw the stone there.
void Game::make_move() {
  check(3, Phase::play, 11);
  s_.screen.fill_box(stone_col * cell_size + origin_x + SquareInsetNear,
                     stone_row * cell_size + origin_y + SquareInsetNear,
                     stone_col * cell_size + origin_x + SquareInsetFar,
                     stone_row * cell_size + origin_y + SquareInsetFar, VisitedColour);
  check(3, Phase::play, 12);
  s_.tones.play_tone(Click.frequency, Click.duration);
  float& target = board.at(stone_col + step_col, stone_row + step_row);
  entered_value = target;
  target = SQ_USED;
  moves = moves + 1;
  stone_col = stone_col + step_col;
  stone_row = stone_row + step_row;
  check(3, Phase::play, 13);
  s_.screen.draw_circle(stone_col * cell_size + origin_x + half_cell,
                        stone_row * cell_size + origin_y + half_cell, StoneRadius, StoneColour);
}

// Steps 14 to 17: the loss test, the win test, and whether the stone can move on at all.
Game::Outcome Game::judge_move() {
  check(3, Phase::play, 14);
  const Condition three_blocked =
      cond_and(cond_and(condition(board.at(stone_col + 1, stone_row) > 0),
                        condition(board.at(stone_col - 1, stone_row) > 0)),
               condition(board.at(stone_col, stone_row + 1) > 0));
  if (is_true(three_blocked)) {
    check(5, Phase::play, 15);
    if (is_true(cond_and(condition(board.at(stone_col, stone_row - 1) > 0),
                         condition(moves < goal_threshold())))) {
      return Outcome::loss;
    }
  }
  check(4, Phase::play, 16);
  if (entered_value == SQ_GOAL) return Outcome::win;
  check(4, Phase::play, 17);
  // A stone with no square left to step on has lost, whatever the move count: below the goal
  // threshold step 15 has caught it already; at or above it, boxed in away from the goal, the
  // game would otherwise wait for a move that can never come.
  if (!is_true(can_move())) return Outcome::loss;
  return Outcome::none;
}

// True when some neighbour of the stone can be entered: a free square, or the goal once the
// threshold is reached.
Condition Game::can_move() {
  const Condition goal_open = condition(moves >= goal_threshold());
  Condition open = 0;
  for (const Direction& d : Directions) {
    const float value = board.at(stone_col + d.col, stone_row + d.row);
    open = cond_or(open, cond_or(condition(value == SQ_FREE),
                                 cond_and(condition(value == SQ_GOAL), goal_open)));
  }
  return open;
}

// Steps 18 and 19: the message and the tune; the end of the program cuts all but its first tone.
void Game::announce(Outcome outcome) {
  if (outcome == Outcome::win) {
    check(6, Phase::play, 18);
    s_.text.print_line(WinMessage);
    for (const Note& note : WinTune) s_.tones.play_tone(note.frequency, note.duration);
  } else {
    check(7, Phase::play, 19);
    s_.text.print_line(LossMessage);
    for (const Note& note : LossTune) s_.tones.play_tone(note.frequency, note.duration);
  }
}

}  // namespace vl
