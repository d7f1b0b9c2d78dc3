#include "platform/screen_text.h"

#include <string_view>

#include "platform/cp437.h"

namespace vl {

std::string screen_text(const Frame& frame) {
  std::string out;
  for (int row = 0; row < TextRows; ++row) {
    std::string_view cells(reinterpret_cast<const char*>(frame.text.data()) + row * TextColumns,
                           TextColumns);
    // Cells never written hold 0; both it and the blank count as empty.
    while (!cells.empty() && (cells.back() == ' ' || cells.back() == '\0')) cells.remove_suffix(1);
    out += cp437_to_utf8(cells);
    out += '\n';
  }
  return out;
}

}  // namespace vl
