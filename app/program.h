// One run of the game on a machine: start-up, the game, the end.
#pragma once

#include "platform/machine.h"

namespace vl {

// Returns the exit status.
int run_program(Machine& machine);

}  // namespace vl
