// Which colours each pixel row of the screen may hold, so that a flood fill can paint a row that
// cannot hold its border colour without reading it first.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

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
  // Four rows to a word, as a circle or a line adds hundreds of rows at a time.
  void add(int top, int bottom, unsigned colour) {
    const Mask bits = bit(colour);
    const int last = std::min(bottom, ScreenHeight - 1);
    int y = std::max(top, 0);
    if (y > last) return;
    Mask* row = &rows_[static_cast<std::size_t>(y)];
    std::size_t left = static_cast<std::size_t>(last - y) + 1;
    const std::uint64_t each = bits * std::uint64_t{0x0001'0001'0001'0001};
    for (; left >= 4; left -= 4, row += 4) {
      std::uint64_t word;
      std::memcpy(&word, row, sizeof word);
      word |= each;
      std::memcpy(row, &word, sizeof word);
    }
    for (; left > 0; --left, ++row) *row |= bits;
  }
  // Adds `bits` to the 16 rows of a text cell from `top` (a multiple of 16, on the screen), as
  // four words of four rows: a cell is drawn for every character.
  void add_cell_rows(int top, Mask bits) {
    struct Words {
      std::uint64_t w[4];
    } words;
    static_assert(sizeof words == 16 * sizeof(Mask));
    Mask* const first = &rows_[static_cast<std::size_t>(top)];
    std::memcpy(&words, first, sizeof words);
    const std::uint64_t each = bits * std::uint64_t{0x0001'0001'0001'0001};
    words.w[0] |= each;
    words.w[1] |= each;
    words.w[2] |= each;
    words.w[3] |= each;
    std::memcpy(first, &words, sizeof words);
  }
  // How many rows from `from` on, `step` (1 or -1) at a time and at most `most`, have none of
  // `bits`: four rows to a word, as a whole-screen fill asks it of hundreds of rows.
  int rows_without(int from, int step, int most, Mask bits) const {
    const std::uint64_t each = bits * std::uint64_t{0x0001'0001'0001'0001};
    int n = 0;
    for (; n + 4 <= most; n += 4) {
      const int first = step > 0 ? from + n : from - n - 3;
      std::uint64_t word;
      std::memcpy(&word, &rows_[static_cast<std::size_t>(first)], sizeof word);
      if (word & each) break;
    }
    while (n < most && !(rows_[static_cast<std::size_t>(from + step * n)] & bits)) ++n;
    return n;
  }
  // The whole row now has this one colour.
  void only(int y, unsigned colour) { rows_[static_cast<std::size_t>(y)] = bit(colour); }
  // Rows top to bottom (inside the screen) now have this one colour.
  void only(int top, int bottom, unsigned colour) {
    std::fill(rows_.begin() + top, rows_.begin() + bottom + 1, bit(colour));
  }
  void reset(unsigned colour) { rows_.fill(bit(colour)); }
  // Every row holds this one colour: the whole picture is that colour.
  bool only_colour(unsigned colour) const {
    return std::all_of(rows_.begin(), rows_.end(), [&](Mask m) { return m == bit(colour); });
  }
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
