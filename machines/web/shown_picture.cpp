#include "machines/web/shown_picture.h"

#include <cstring>

namespace vl {
namespace {

constexpr std::size_t RowBytes = ScreenWidth;
static_assert(RowBytes % sizeof(std::uint64_t) == 0);

// Eight pixels at a time: the C library's memcmp goes byte by byte in WebAssembly.
bool same_row(const std::uint8_t* a, const std::uint8_t* b) {
  for (std::size_t i = 0; i < RowBytes; i += sizeof(std::uint64_t)) {
    std::uint64_t x, y;
    std::memcpy(&x, a + i, sizeof x);
    std::memcpy(&y, b + i, sizeof y);
    if (x != y) return false;
  }
  return true;
}

bool same_palette(const std::array<Rgb6, 16>& a, const std::array<Rgb6, 16>& b) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b) return false;
  }
  return true;
}

}  // namespace

ShownPicture::ShownPicture()
    : pixels_(RowBytes * ScreenHeight, 0), rgba_(RowBytes * ScreenHeight, 0xFF000000u) {}

RowSpan ShownPicture::update(const Frame& frame) {
  const std::uint8_t* now = frame.pixels.data();
  RowSpan rows{0, ScreenHeight};
  if (shown_ && same_palette(palette_, frame.palette)) {
    const std::uint8_t* before = pixels_.data();
    int first = 0;
    while (first < ScreenHeight && same_row(before + first * RowBytes, now + first * RowBytes))
      ++first;
    if (first == ScreenHeight) return {};
    int last = ScreenHeight - 1;
    while (last > first && same_row(before + last * RowBytes, now + last * RowBytes)) --last;
    rows = {first, last - first + 1};
  } else {
    palette_ = frame.palette;
    for (std::size_t i = 0; i < colours_.size(); ++i) {
      const Rgb6& c = palette_[i];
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
  for (std::size_t i = begin; i < end; ++i) rgba_[i] = colours_[pixels_[i] & 15];
}

}  // namespace vl
