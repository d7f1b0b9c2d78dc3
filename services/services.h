// Everything the game calls, built over one machine. A fresh world is one line:
// `Services services(machine);`
#pragma once

#include "platform/machine.h"
#include "services/line_input.h"
#include "services/runtime.h"
#include "services/screen.h"
#include "services/text.h"
#include "services/tones.h"

namespace vl {

struct Services {
  explicit Services(Machine& m)
      : machine(m),
        runtime(m),
        tones(runtime, m),
        screen(runtime, m),
        text(runtime, screen, m),
        input(runtime, screen, text, tones) {}

  Machine& machine;
  Runtime runtime;
  Tones tones;  // registers the sound stop before the screen registers the display return
  Screen screen;
  TextService text;
  LineInput input;
};

}  // namespace vl
