// Opens the window from its shared module, loaded only now.
#pragma once

#include <functional>

#include "machines/window/sdl/window_machine.h"
#include "platform/exit_status.h"
#include "platform/machine.h"

namespace vl {

// Loads valounari-window.so and runs `program` in the window (see run_in_window). The module is
// looked for in VALOUNARI_WINDOW_MODULE (a file) when set, else beside the program (the build
// tree), else in the library directory it was installed to, relative to the program and then
// absolute. When none loads, says so on standard error and returns InternalFailureStatus (the
// program is installed incompletely).
int open_window(const Options& options, const WindowHost& host,
                const std::function<int(Machine&)>& program);

}  // namespace vl
