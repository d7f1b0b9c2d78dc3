// The real machine: an SDL2 window, the keyboard and the sound card.
#pragma once

#include <functional>

#include "platform/end_cleanup.h"
#include "platform/machine.h"
#include "platform/options.h"
#include "platform/output/png_file.h"

namespace vl {

// What the program lends the window's module: its PNG encoder (libpng is loaded by the program
// when a picture is first written) and its end clean-up, so that one record of the files being
// written serves the whole process.
struct WindowHost {
  PngEncoder encode_png = nullptr;
  EndCleanup* cleanup = nullptr;
};

// Runs `program` (the whole game, given the machine) on its own thread while this thread owns
// SDL: events, the keyboard handler's calls and the picture. Returns the program's exit status.
// Closing the window, SIGINT and SIGTERM ask the program to end (every later wait throws
// MachineClosed).
int run_in_window(const Options& options, const WindowHost& host,
                  const std::function<int(Machine&)>& program);

}  // namespace vl
