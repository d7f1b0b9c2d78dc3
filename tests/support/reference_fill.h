// A plain 4-connected fill, pixel by pixel, that the flood fill's results are compared with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "platform/machine.h"
#include "services/screen.h"

namespace vl::test {

// Fills the 4-connected area of pixels inside `clip` that lack the border colour, from (x, y).
inline void reference_fill(std::span<std::uint8_t> pixels, int x, int y, std::uint8_t fill,
                           std::uint8_t border, const ClipRect& clip = {}) {
  auto index = [](int px, int py) { return static_cast<std::size_t>(py * ScreenWidth + px); };
  if (pixels[index(x, y)] == border) return;
  std::vector<std::uint8_t> seen(pixels.size(), 0);
  std::vector<std::pair<int, int>> todo{{x, y}};  // in any order: the area is the same
  seen[index(x, y)] = 1;
  while (!todo.empty()) {
    const auto [px, py] = todo.back();
    todo.pop_back();
    pixels[index(px, py)] = fill;
    const std::pair<int, int> next[] = {{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}};
    for (const auto& [nx, ny] : next) {
      if (nx < clip.xmin || nx > clip.xmax || ny < clip.ymin || ny > clip.ymax) continue;
      const std::size_t i = index(nx, ny);
      if (seen[i] || pixels[i] == border) continue;
      seen[i] = 1;
      todo.push_back({nx, ny});
    }
  }
}

}  // namespace vl::test
