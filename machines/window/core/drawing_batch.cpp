/*
 * Remembers one frame not yet handed over by pointer, without copying it.
 */
#include "machines/window/core/drawing_batch.h"

#include <utility>

namespace vl {

bool DrawingBatch::drawn(const Frame& frame, Steady::time_point at) {
  // Only the batch's first drawing starts the clock, so steady drawing cannot postpone the
  // hand-over.
  if (frame_ == nullptr) first_ = at;
  frame_ = &frame;
  last_ = at;
  return at - first_ >= longest_;
}

const Frame* DrawingBatch::take(Steady::time_point* last_drawn) {
  *last_drawn = last_;
  return std::exchange(frame_, nullptr);
}

}  // namespace vl
