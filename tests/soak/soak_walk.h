// The soak's players: walks of direction keys on the shared board model, and the outcome each
// leads to.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "tests/support/board_model.h"

namespace vl::soak {

using test::BoardModel;
using test::Direction;
using test::Directions;
using test::Outcome;
using test::outcome_name;

// The keys of one game's play: every key the player presses, refused ones included, ending with
// the move that ends the game.
struct Walk {
  std::string keys;
  Outcome outcome = Outcome::ran_out;
};

enum class Player {
  random,  // any of the four keys, refused or not
  greedy,  // a move to the square with the fewest ways on, now and then a random key
  winner,  // a searched walk that wins, when one is found within a budget; else greedy
};

Walk play(int n, Player player, std::mt19937_64& rng);

}  // namespace vl::soak
