// The table of colours each pixel row may hold: ranges of rows added word by word, and a text
// cell's 16 rows at once, reach exactly the rows they name and keep the colours already there.
#include "services/row_colours.h"

#include <gtest/gtest.h>

#include <random>

namespace vl {
namespace {

TEST(RowColoursTest, RangesReachExactlyTheirRowsOnTheScreen) {
  const struct {
    int top, bottom;
  } cases[] = {
      {0, 0},    {5, 5},   {5, 6},    {5, 7},     {5, 8},     {5, 9},     {5, 12},
      {3, 300},  {-20, 2}, {-20, -1}, {470, 600}, {479, 479}, {480, 490}, {-5, 500},
      {100, 99}, {14, 29}, {1, 478},  {0, 479},   {476, 479}, {-3, 3},    {7, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.top << ".." << c.bottom);
    RowColours rows;
    rows.add(c.top, c.bottom, 9);
    for (int y = 0; y < ScreenHeight; ++y) {
      const bool inside = y >= c.top && y <= c.bottom;
      EXPECT_EQ(rows[y], inside ? RowColours::bit(0) | RowColours::bit(9) : RowColours::bit(0))
          << y;
    }
  }
}

TEST(RowColoursTest, ACellsRowsTakeTheBitsAndKeepTheirOwn) {
  for (int top : {0, 16, 224, 464}) {
    SCOPED_TRACE(top);
    RowColours rows;
    rows.only(top + 3, 4);  // a row holding colour 4 alone
    rows.add_cell_rows(top, RowColours::bit(0) | RowColours::bit(12));
    for (int y = 0; y < ScreenHeight; ++y) {
      RowColours::Mask want = RowColours::bit(0);
      if (y >= top && y < top + 16) want |= RowColours::bit(12);
      if (y == top + 3) want = RowColours::bit(4) | RowColours::bit(0) | RowColours::bit(12);
      EXPECT_EQ(rows[y], want) << y;
    }
  }
}

// Rows counted four to a word must stop at the same row as one at a time, whichever way, from
// any row and with any limit.
TEST(RowColoursTest, RowsWithoutStopsAtTheFirstRowWithTheBits) {
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> row(0, ScreenHeight - 1), colour(0, 15), gap(0, 40);
  for (int table = 0; table < 50; ++table) {
    RowColours rows;
    for (int y = gap(rng); y < ScreenHeight; y += 1 + gap(rng)) rows.add(y, colour(rng));
    const RowColours::Mask bits = RowColours::bit(colour(rng)) | RowColours::bit(colour(rng));
    for (int probe = 0; probe < 40; ++probe) {
      const int from = row(rng);
      const int step = probe % 2 ? 1 : -1;
      const int room = step > 0 ? ScreenHeight - from : from + 1;
      const int most = std::uniform_int_distribution<int>(0, room)(rng);
      int want = 0;
      while (want < most && !(rows[from + step * want] & bits)) ++want;
      ASSERT_EQ(rows.rows_without(from, step, most, bits), want)
          << "from " << from << " step " << step << " most " << most;
    }
  }
}

}  // namespace
}  // namespace vl
