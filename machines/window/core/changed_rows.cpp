#include "machines/window/core/changed_rows.h"

#include <cstring>

namespace vl {
namespace {

bool same_row(const Picture& a, const Picture& b, int y) {
  const auto offset = static_cast<std::size_t>(y * ScreenWidth);
  return std::memcmp(&a.pixels[offset], &b.pixels[offset], ScreenWidth) == 0;
}

bool same_palette(const Picture& a, const Picture& b) {
  for (std::size_t i = 0; i < a.palette.size(); ++i) {
    const Rgb6 x = a.palette[i], y = b.palette[i];
    if (x.r != y.r || x.g != y.g || x.b != y.b) return false;
  }
  return true;
}

}  // namespace

RowSpan changed_rows(const Picture& before, const Picture& now) {
  if (!same_palette(before, now)) return {0, ScreenHeight};
  int first = 0;
  while (first < ScreenHeight && same_row(before, now, first)) ++first;
  if (first == ScreenHeight) return {};
  int last = ScreenHeight - 1;
  while (last > first && same_row(before, now, last)) --last;
  return {first, last - first + 1};
}

}  // namespace vl
