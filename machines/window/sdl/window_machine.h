// The real machine: an SDL2 window, the keyboard and the sound card.
#pragma once

#include "platform/end_cleanup.h"
#include "platform/machine.h"
#include "platform/options.h"
#include "platform/output/png_file.h"

namespace vl {

// What the program lends the window's module: its PNG encoder (libpng is loaded by the program
// when a picture is first written) and its end clean-up, so that one record of the files being
// written serves the whole process. Plain pointers, which either C++ run-time may use.
struct WindowHost {
  PngEncoder encode_png = nullptr;
  EndCleanup* cleanup = nullptr;
};

// The window's machine as the program is given it. The program and the window's module may each
// carry their own C++ run-time (the program its own copy, the module the system's, which SDL's
// libraries may load too), so no exception goes from one into the other: no call of this machine
// throws (one that would, ends the program), and once the machine is closing wait() and delay()
// return at once and closing() is true, where the program's side throws MachineClosed. Nor is
// anything allocated on one side freed on the other: environment() is for the module's own use.
class WindowPort : public Machine {
 public:
  virtual bool closing() const noexcept = 0;
};

// The whole game, given the machine; it must not throw.
using WindowProgram = int (*)(WindowPort& machine, void* context) noexcept;

// Runs `program` on its own thread while this thread owns SDL: events, the keyboard handler's
// calls and the picture. Returns the program's exit status. Closing the window, SIGINT and
// SIGTERM ask the program to end (closing() from then on).
int run_in_window(const Options& options, const WindowHost& host, WindowProgram program,
                  void* context);

}  // namespace vl
