// The files a headless run leaves, written once the run is over.
#pragma once

#include <string>
#include <vector>

#include "machines/headless/headless_machine.h"

namespace vl {

// Paths of the outputs asked for; an empty one is not written.
struct HeadlessOutputs {
  std::string screenshot;   // the last picture, PNG
  std::string screen_text;  // its text rows, UTF-8
  std::string tone_log;     // the speaker changes
  std::string wav;          // the speaker rendered
  std::string printer;      // the printer copy, appended to
};

// Writes each output named in `paths`; a file that cannot be written keeps its old contents.
// Returns the errors met, snaps' included, each as "path: reason".
std::vector<std::string> write_outputs(const HeadlessMachine& machine,
                                       const HeadlessOutputs& paths);

}  // namespace vl
