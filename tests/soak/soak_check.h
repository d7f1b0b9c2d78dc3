// Runs one planned game on a fresh headless machine and says what went wrong, if anything.
#pragma once

#include <string>
#include <vector>

#include "tests/soak/soak_script.h"

namespace vl::soak {

struct GameResult {
  Outcome outcome = Outcome::ran_out;  // as read back from the screen and the console
  std::vector<std::string> problems;   // empty when the game ended as planned
};

GameResult run_and_check(const GamePlan& plan);

}  // namespace vl::soak
