// Painting one pixel row up to a border colour, the inner step of flood_fill.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vl {

// Rows are painted a 32-pixel block at a time: the pixels must lie in a buffer that starts on a
// 32-byte boundary and whose size is a multiple of 32 (the frame's does). Pixels of the blocks
// around a run that are not painted are written back as they were.
inline constexpr std::size_t RowPaintAlignment = 32;

struct Painted {
  int end = 0;           // the last column painted in the direction of travel
  bool changed = false;  // some painted pixel had another colour before
};

// Paints row[from], row[from + 1], ... in `fill`, up to the pixel before the first one of colour
// `border` or up to row[last] (last >= from - 1). `end` is from - 1 when row[from] is border.
Painted paint_right(std::uint8_t* row, int from, int last, std::uint8_t fill, std::uint8_t border);

// The same leftwards: row[from], row[from - 1], ... down to row[first] (first <= from + 1); `end`
// is from + 1 when row[from] is border.
Painted paint_left(std::uint8_t* row, int from, int first, std::uint8_t fill, std::uint8_t border);

namespace detail {
// The byte-by-byte forms, for processors without AVX2 (and for tests to compare against).
Painted paint_right_bytes(std::uint8_t* row, int from, int last, std::uint8_t fill,
                          std::uint8_t border);
Painted paint_left_bytes(std::uint8_t* row, int from, int first, std::uint8_t fill,
                         std::uint8_t border);
}  // namespace detail

}  // namespace vl
