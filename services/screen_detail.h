// A way into the screen that the program itself never takes: for the fuzzers and tests, which
// set the same scene for every input.
#pragma once

#include "services/screen.h"

namespace vl::detail {

// A whole picture at once (pixels, palette and the cells' characters), as if drawn there. In
// the graphics mode only; the row colour table then takes every row to hold any colour.
void load_picture(Screen& screen, const Frame& picture);

}  // namespace vl::detail
