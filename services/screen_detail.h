// Ways into the screen that the program itself never takes: for the fuzzers and tests, which
// set the same scene for every input or a smaller memory.
#pragma once

#include <cstddef>

#include "services/screen.h"

namespace vl::detail {

// A whole picture at once (pixels, palette and the cells' characters), as if drawn there. In
// the graphics mode only; the row colour table then takes every row to hold any colour.
void load_picture(Screen& screen, const Frame& picture);

// Most entries the flood fill's work queue may hold (the free memory), for the tests of error 7.
void set_fill_queue_limit(Screen& screen, std::size_t entries);

}  // namespace vl::detail
