// The characters last written into a text row of the frame.
#pragma once

#include <string>

#include "platform/machine.h"

namespace vl::test {

// All 80 cells of the row (1 to 30) as they are recorded, blanks included.
inline std::string row_cells(const Frame& frame, int row) {
  const auto* cells = &frame.text[static_cast<std::size_t>((row - 1) * TextColumns)];
  return std::string(reinterpret_cast<const char*>(cells), TextColumns);
}

// The row as the screen-text output shows it: never-written cells as blanks, trailing blanks
// trimmed.
inline std::string text_row(const Frame& frame, int row) {
  std::string text = row_cells(frame, row);
  for (char& c : text)
    if (c == '\0') c = ' ';
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace vl::test
