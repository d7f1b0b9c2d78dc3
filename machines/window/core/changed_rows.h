// The rows of the picture that differ from the one the window shows, so that only those are
// expanded and uploaded again (platform/changed_rows.h). No SDL in here.
#pragma once

#include "machines/window/core/frame_handover.h"
#include "platform/changed_rows.h"

namespace vl {

// As changed_rows of the pixels, and all the rows when the palettes differ.
RowSpan changed_rows(const Picture& before, const Picture& now);

}  // namespace vl
