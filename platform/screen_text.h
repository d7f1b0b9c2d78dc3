// The 30 text rows as the characters last written into each cell: --screen-text, and the page
// reading how a game ended.
#pragma once

#include <string>

#include "platform/machine.h"

namespace vl {

// Code page 437 shown as UTF-8, trailing blanks trimmed, one line per row.
std::string screen_text(const Frame& frame);

}  // namespace vl
