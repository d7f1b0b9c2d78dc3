// The picture as the page was last given it: the indexed pixels and palette it was made from and
// their RGBA expansion. A move changes a few dozen of the 480 rows, so only the rows that differ
// from the last picture are expanded again and copied to the canvas; the rest of the key's work
// waits on this before the frame that shows it. No browser in here: tested natively.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/changed_rows.h"
#include "platform/machine.h"

namespace vl {

class ShownPicture {
 public:
  ShownPicture();

  // Takes `frame` as the picture shown now: the smallest run of rows holding every row that
  // differs from the one before (all of them for the first picture or a new palette), which
  // rgba() now holds expanded.
  RowSpan update(const Frame& frame);

  // 640 x 480 pixels, 0xAABBGGRR (the bytes R, G, B, A in memory), opaque.
  const std::uint32_t* rgba() const { return rgba_.data(); }

 private:
  void expand_rows(int first, int count);

  bool shown_ = false;
  std::array<Rgb6, 16> palette_{};
  std::array<std::uint32_t, 16> colours_{};
  std::vector<std::uint8_t> pixels_;
  std::vector<std::uint32_t> rgba_;
};

}  // namespace vl
