// The rows of an indexed picture that differ from another's: a move changes a few dozen of the
// 480, so the window and the page expand and hand over only those again.
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace vl {

struct RowSpan {
  int first = 0;
  int count = 0;  // 0: nothing changed
};

// The smallest run of rows that holds every row where the ScreenWidth x ScreenHeight palette
// indices `now` differ from `before`; none when they are the same.
RowSpan changed_rows(const std::uint8_t* before, const std::uint8_t* now);

}  // namespace vl
