// When the game's drawings go to the main thread to be shown. A key or a tick makes the game draw
// a few operations in a row (a move fills the square left, then draws the stone) and then wait
// again: the picture is handed over when the game next waits, so that the one shown is the whole
// of what it drew and the hand-over's copy is made once, not after every operation. Drawing that
// goes on with no wait is still handed over once it has gone unseen for `longest`, so that it
// shows at about the display's pace. Game thread only. No SDL in here.
#pragma once

#include <chrono>

#include "platform/machine.h"

namespace vl {

class DrawingBatch {
 public:
  using Steady = std::chrono::steady_clock;

  explicit DrawingBatch(Steady::duration longest) : longest_(longest) {}

  // A drawing operation changed `frame` at `at`. True when it is to be handed over now.
  bool drawn(const Frame& frame, Steady::time_point at);
  // The game waits, or the picture is wanted now: the frame to hand over (null when nothing was
  // drawn since the last one taken), and when its last drawing was made.
  const Frame* take(Steady::time_point* last_drawn);

 private:
  const Steady::duration longest_;
  const Frame* frame_ = nullptr;  // drawn and not yet taken
  Steady::time_point first_{};    // the first drawing not yet taken
  Steady::time_point last_{};
};

}  // namespace vl
