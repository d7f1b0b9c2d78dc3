// The files a headless run leaves, written once the run is over.
#pragma once

#include <string>
#include <vector>

#include "machines/headless/headless_machine.h"
#include "platform/options.h"

namespace vl {

// Writes each output that `paths` names (the last picture as PNG, its text rows as UTF-8, the
// speaker changes, the speaker rendered, the printer copy appended to); a file that cannot be
// written keeps its old contents. Returns the errors met, snaps' included, each as "path: reason".
std::vector<std::string> write_outputs(const HeadlessMachine& machine, const Options& paths);

}  // namespace vl
