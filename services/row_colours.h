// Which colours each pixel row of the screen may hold, so that a flood fill can paint a row that
// cannot hold its border colour without reading it first.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/machine.h"

namespace vl {

// One bit per colour for each row: a colour's bit is set while a pixel of that colour may be on
// the row. Bits are only ever added, except where a whole row is painted in one colour, so the
// table never leaves out a colour the row holds.
class RowColours {
 public:
  using Mask = std::uint16_t;
  static constexpr Mask Any = 0xFFFF;
  static constexpr unsigned AnyColour = 16;  // for add(): a colour not known

  static constexpr Mask bit(unsigned colour) {
    return colour < 16 ? static_cast<Mask>(1u << colour) : Any;
  }

  Mask operator[](int y) const { return rows_[static_cast<std::size_t>(y)]; }
  void add(int y, unsigned colour) { rows_[static_cast<std::size_t>(y)] |= bit(colour); }
  void add(int top, int bottom, unsigned colour) {
    for (int y = std::max(top, 0); y <= std::min(bottom, ScreenHeight - 1); ++y) add(y, colour);
  }
  // The whole row now has this one colour.
  void only(int y, unsigned colour) { rows_[static_cast<std::size_t>(y)] = bit(colour); }
  // Rows top to bottom (inside the screen) now have this one colour.
  void only(int top, int bottom, unsigned colour) {
    std::fill(rows_.begin() + top, rows_.begin() + bottom + 1, bit(colour));
  }
  void reset(unsigned colour) { rows_.fill(bit(colour)); }
  // Rows [shift, end) move up by `shift` rows; the `shift` rows above `end` take `colour`.
  void move_up(int shift, int end, unsigned colour) {
    std::copy(rows_.begin() + shift, rows_.begin() + end, rows_.begin());
    std::fill(rows_.begin() + (end - shift), rows_.begin() + end, bit(colour));
  }

 private:
  std::array<Mask, ScreenHeight> rows_ = [] {
    std::array<Mask, ScreenHeight> rows{};
    rows.fill(bit(0));
    return rows;
  }();
};

}  // namespace vl
