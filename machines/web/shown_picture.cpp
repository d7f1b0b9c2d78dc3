/*
 * Keeps the last frame's indices and colours, so update() can narrow the work to changed rows. The
 * new indices must be copied into pixels_ before expand_rows() runs, since it reads them from
 * there.
 */
#include "machines/web/shown_picture.h"

#include <cstddef>
#include <cstring>

namespace vl {
namespace {

constexpr auto RowBytes = static_cast<std::size_t>(ScreenWidth);

}  // namespace

ShownPicture::ShownPicture()
    : pixels_(RowBytes * ScreenHeight, 0), rgba_(RowBytes * ScreenHeight, 0xFF000000u) {}

RowSpan ShownPicture::update(const Frame& frame) {
  const std::uint8_t* now = frame.pixels.data();
  RowSpan rows{0, ScreenHeight};
  // A new palette can recolour pixels whose indices stayed equal, so `rows` then keeps the full
  // height.
  if (shown_ && palette_ == frame.palette) {
    rows = changed_rows(pixels_.data(), now);
    if (rows.count == 0) return rows;
  } else {
    palette_ = frame.palette;
    for (std::size_t i = 0; i < colours_.size(); ++i) {
      const Rgb6& c = palette_[i];
      // Red 255 with no green or blue gives 0xFF0000FF.
      colours_[i] = 0xFF000000u | static_cast<std::uint32_t>(to_8bit(c.b)) << 16 |
                    static_cast<std::uint32_t>(to_8bit(c.g)) << 8 | to_8bit(c.r);
    }
    shown_ = true;
  }
  std::memcpy(pixels_.data() + rows.first * RowBytes, now + rows.first * RowBytes,
              rows.count * RowBytes);
  expand_rows(rows.first, rows.count);
  return rows;
}

void ShownPicture::expand_rows(int first, int count) {
  const std::size_t begin = first * RowBytes;
  const std::size_t end = (first + count) * RowBytes;
  // The mask keeps the index inside the 16-entry table.
  for (std::size_t i = begin; i < end; ++i) rgba_[i] = colours_[pixels_[i] & 15];
}

}  // namespace vl
