// The real machine: an SDL2 window, the keyboard and the sound card.
#pragma once

#include <functional>

#include "platform/machine.h"
#include "platform/options.h"

namespace vl {

// Runs `program` (the whole game, given the machine) on its own thread while this thread owns
// SDL: events, the keyboard handler's calls and the picture. Returns the program's exit status.
// Closing the window, SIGINT and SIGTERM ask the program to end (every later wait throws
// MachineClosed).
int run_in_window(const Options& options, const std::function<int(Machine&)>& program);

}  // namespace vl
