// One run of the game on a machine: start-up, the game, the end.
#pragma once

#include "platform/machine.h"

namespace vl {

struct ProgramOptions {
  // Console text written on the picture (reports, "*Rupture*", the key prompt) also goes to the
  // machine's console: the web page shows it in a panel under the canvas as well.
  bool mirror_console = false;
};

// Returns the exit status.
int run_program(Machine& machine, const ProgramOptions& options = {});

}  // namespace vl
