// flood_fill's work: the queue of pending runs and the row-by-row fill.
#pragma once

#include <cstddef>
#include <cstdint>

#include "services/row_colours.h"
#include "services/screen.h"

namespace vl {

// Fills the area around (x, y), which lies inside `clip` and lacks the border colour, up to the
// border colour. The work queue holds at most `queue_limit` pending runs; false when it ran out of
// room, with what was filled until then left in place. `colours` is kept up to date, and a row
// it shows cannot hold the border colour is painted without being read.
//
// The queue is worked first in, first out, one entry at a time, but where the next rounds of it
// are known to paint whole rows and only move each entry one row on, they are done at once, with
// the same outcome.
bool fill_area(Frame& frame, RowColours& colours, const ClipRect& clip, int x, int y,
               std::uint8_t fill, std::uint8_t border, std::size_t queue_limit);

}  // namespace vl
