// The rows of the picture that differ from the one the window shows, so that only those are
// expanded and uploaded again: a move changes a few dozen rows of the 480. No SDL in here.
#pragma once

#include "machines/window/core/frame_handover.h"

namespace vl {

struct RowSpan {
  int first = 0;
  int count = 0;  // 0: nothing changed
};

// The smallest run of rows that holds every row where `now` differs from `before`: all of them
// when the palettes differ, none when the pictures are the same.
RowSpan changed_rows(const Picture& before, const Picture& now);

}  // namespace vl
