// The rows the window uploads again: every changed pixel lies in them, whatever rows it is on, and
// a new palette changes every row.
#include "machines/window/core/changed_rows.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vl {
namespace {

struct Case {
  const char* what;
  std::vector<std::pair<int, int>> pixels;  // (x, y) that change
  int first, count;
};

TEST(ChangedRows, TheSpanHoldsEveryChangedPixel) {
  // Spans count both end rows: 200 to 250 give 51, and one pixel at the top with one at the bottom
  // give the full height, unchanged rows between them included.
  const Case cases[] = {
      {"nothing", {}, 0, 0},
      {"one pixel", {{5, 100}}, 100, 1},
      {"the first row's last pixel", {{ScreenWidth - 1, 0}}, 0, 1},
      {"the last row's first pixel", {{0, ScreenHeight - 1}}, ScreenHeight - 1, 1},
      {"a square left and a stone drawn", {{40, 200}, {64, 223}, {80, 230}, {90, 250}}, 200, 51},
      {"the top and the bottom", {{320, 0}, {1, ScreenHeight - 1}}, 0, ScreenHeight},
  };
  auto before = std::make_unique<Picture>();
  for (std::size_t i = 0; i < before->pixels.size(); ++i)
    before->pixels[i] = static_cast<std::uint8_t>(i % 16);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from its own copy of `before`, so no change carries over to the next.
    auto now = std::make_unique<Picture>(*before);
    for (auto [x, y] : c.pixels) {
      auto& p = now->pixels[static_cast<std::size_t>(y * ScreenWidth + x)];
      // Adding 1 modulo 16 changes the index whatever it was and keeps it below 16: 15 becomes 0.
      p = static_cast<std::uint8_t>((p + 1) % 16);
    }
    const RowSpan span = changed_rows(*before, *now);
    EXPECT_EQ(span.first, c.first);
    EXPECT_EQ(span.count, c.count);
  }
}

TEST(ChangedRows, ANewPaletteChangesEveryRow) {
  auto before = std::make_unique<Picture>();
  for (const int entry : {0, 7, 15}) {
    for (const int channel : {0, 1, 2}) {
      auto now = std::make_unique<Picture>(*before);
      // One channel of one entry is touched while the pixels stay equal, so a comparison that
      // looked at the pixels alone would return an empty span here.
      Rgb6& c = now->palette[static_cast<std::size_t>(entry)];
      (channel == 0 ? c.r : channel == 1 ? c.g : c.b) = 1;
      const RowSpan span = changed_rows(*before, *now);
      EXPECT_EQ(span.first, 0) << "entry " << entry << ", channel " << channel;
      EXPECT_EQ(span.count, ScreenHeight) << "entry " << entry << ", channel " << channel;
    }
  }
}

}  // namespace
}  // namespace vl
