// The picture's expansion into 32-bit pixels gives each index its colour, whatever the count,
// the alignment and the upper bits of the index bytes.
#include "machines/window/core/picture_expand.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace vl {
namespace {

TEST(ExpandIndices, EveryPixelGetsItsIndexsColour) {
  std::array<std::uint32_t, 16> colours{};
  for (std::uint32_t c = 0; c < 16; ++c) colours[c] = 0xFF000000u | c << 20 | (15 - c) << 8 | c * 3;
  std::mt19937 random(7);
  std::vector<std::uint8_t> indices(700);
  for (std::uint8_t& i : indices) i = static_cast<std::uint8_t>(random());  // upper bits too
  for (const std::size_t offset : {0, 1, 3}) {
    for (const std::size_t count : {0, 1, 15, 16, 17, 31, 640, 641}) {
      SCOPED_TRACE(testing::Message() << "offset " << offset << ", count " << count);
      std::vector<std::uint32_t> out(count + 2, 0xDEADBEEF);
      expand_indices(indices.data() + offset, count, colours, out.data() + 1);
      EXPECT_EQ(out.front(), 0xDEADBEEF);
      EXPECT_EQ(out.back(), 0xDEADBEEF) << "written past the end";
      for (std::size_t i = 0; i < count; ++i) {
        ASSERT_EQ(out[i + 1], colours[indices[offset + i] & 0x0F]) << "pixel " << i;
      }
    }
  }
}

}  // namespace
}  // namespace vl
