// One random game for the soak: its key script and how it must end.
#pragma once

#include <cstdint>
#include <string>

#include "tests/soak/soak_walk.h"

namespace vl::soak {

struct GamePlan {
  std::string script;  // key script text, as `--keys` reads it
  int size = 0;        // the board size answered
  bool redirected = false;
  Outcome expected = Outcome::ran_out;
  // What the script holds, for the summary.
  int pauses = 0;
  int printer_toggles = 0;
  int bad_answers = 0;
};

GamePlan make_game(std::uint64_t seed);

}  // namespace vl::soak
