// One run of the game on a machine: start-up, the game, the end.
#pragma once

#include "platform/exit_status.h"
#include "platform/machine.h"

namespace vl {

struct ProgramOptions {
  // Console text written on the picture (reports, "*Rupture*", the key prompt) also goes to the
  // machine's console: the web page shows it in a panel under the canvas as well.
  bool mirror_console = false;
};

// Returns the exit status: the game's own (0) or, after an unexpected exception,
// InternalFailureStatus with a message on standard error. Either way the end stages have run
// (sound stopped, display and keyboard given back) and every service is destroyed.
int run_program(Machine& machine, const ProgramOptions& options = {});

}  // namespace vl
