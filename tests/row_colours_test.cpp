// The table of colours each pixel row may hold: ranges of rows added word by word, and a text
// cell's 16 rows at once, reach exactly the rows they name and keep the colours already there.
#include "services/row_colours.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vl
