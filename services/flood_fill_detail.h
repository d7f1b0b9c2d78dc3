// The flood fill with the number of queue rounds it may do at once as a parameter, for the tests
// that compare fill_area with the walk one entry at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "services/row_colours.h"
#include "services/screen.h"

namespace vl::detail {

// fill_area, doing at most `rounds_at_once` rounds of the queue at once; 1 works every entry
// singly.
bool fill_area_in_rounds(Frame& frame, RowColours& colours, const ClipRect& clip, int x, int y,
                         std::uint8_t fill, std::uint8_t border, std::size_t queue_limit,
                         int rounds_at_once);

}  // namespace vl::detail
