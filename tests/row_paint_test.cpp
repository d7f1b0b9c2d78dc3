// The row painter of flood_fill: its block-at-a-time form against the byte-by-byte one, on rows
// with borders at every position of a block, runs of every length and alignment, and a fill
// colour that is also the border colour.
#include "services/row_paint.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace vl {
namespace {

// This should stay a multiple of RowPaintAlignment, because aligned_alloc may refuse other sizes.
constexpr int Width = 640;

// Owns one aligned row and frees it, so copying is forbidden: two copies would free the same
// memory. The bytes start out uninitialised, and the tests fill the whole row before painting.
struct AlignedRow {
  AlignedRow() : bytes(static_cast<std::uint8_t*>(std::aligned_alloc(RowPaintAlignment, Width))) {}
  ~AlignedRow() { std::free(bytes); }
  AlignedRow(const AlignedRow&) = delete;
  AlignedRow& operator=(const AlignedRow&) = delete;
  std::uint8_t* bytes;
};

// Rows with a few borders, so runs are long, and rows with many; pixels of other colours and of
// the fill colour between them.
std::vector<std::uint8_t> random_row(std::mt19937& rng, std::uint8_t fill, std::uint8_t border) {
  std::uniform_int_distribution<int> density(0, 3);
  // The shares mean about 0, 1, 13 or 192 borders placed in a row of 640, besides those that the
  // fill or a random colour adds by chance.
  const double border_share = std::vector<double>{0.0, 0.002, 0.02, 0.3}[density(rng)];
  std::bernoulli_distribution is_border(border_share), is_fill(0.3);
  std::uniform_int_distribution<int> colour(0, 255);
  std::vector<std::uint8_t> row(Width);
  for (auto& p : row) {
    p = is_border(rng) ? border : is_fill(rng) ? fill : static_cast<std::uint8_t>(colour(rng));
    // With a share of 0 the row must hold no border at all, so a chance match is replaced by its
    // complement, which always differs: 4 becomes 251.
    if (p == border && !is_border(rng) && border_share == 0.0)
      p = static_cast<std::uint8_t>(~border);
  }
  return row;
}

TEST(RowPaint, BlocksAgreeWithBytes) {
  // The fixed seed repeats the same cases on each run, so a reported case number can be found
  // again.
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> column(0, Width - 1), colour(0, 15), coin(0, 1);
  AlignedRow fast, slow;
  for (int i = 0; i < 20000; ++i) {
    const auto fill = static_cast<std::uint8_t>(colour(rng));
    // At least half the cases use one colour for both, where pixels already filled also stop the
    // run.
    const auto border = coin(rng) ? fill : static_cast<std::uint8_t>(colour(rng));
    const std::vector<std::uint8_t> row = random_row(rng, fill, border);
    std::copy(row.begin(), row.end(), fast.bytes);
    std::copy(row.begin(), row.end(), slow.bytes);
    const int from = column(rng);
    const bool rightwards = coin(rng) != 0;
    // The bound may lie one column behind the start, which asks for an empty run: from 0
    // rightwards it can be -1, and from 639 leftwards it can be 640.
    const int bound = rightwards ? std::uniform_int_distribution<int>(from - 1, Width - 1)(rng)
                                 : std::uniform_int_distribution<int>(0, from + 1)(rng);
    SCOPED_TRACE(::testing::Message() << "case " << i << ": from " << from << " to " << bound
                                      << ", fill " << int{fill} << ", border " << int{border});
    const Painted got = rightwards ? paint_right(fast.bytes, from, bound, fill, border)
                                   : paint_left(fast.bytes, from, bound, fill, border);
    const Painted want = rightwards
                             ? detail::paint_right_bytes(slow.bytes, from, bound, fill, border)
                             : detail::paint_left_bytes(slow.bytes, from, bound, fill, border);
    ASSERT_EQ(got.end, want.end);
    ASSERT_EQ(got.changed, want.changed);
    // Comparing the whole row also catches bytes written outside the run.
    ASSERT_TRUE(std::equal(fast.bytes, fast.bytes + Width, slow.bytes));
  }
}

// The end is the last column painted. A start on the border itself paints nothing and gives the
// column before the start, so 100 gives 99 rightwards and 101 leftwards.
TEST(RowPaint, StopsBeforeTheBorderAndTellsWhetherAnythingChanged) {
  AlignedRow row;
  const struct {
    int border_at;  // -1: none
    int from, bound;
    bool rightwards;
    int end;
  } cases[] = {
      {100, 40, 639, true, 99},   {100, 100, 639, true, 99}, {-1, 3, 639, true, 639},
      {-1, 5, 37, true, 37},      {31, 0, 639, true, 30},    {32, 0, 639, true, 31},
      {100, 300, 0, false, 101},  {100, 100, 0, false, 101}, {-1, 600, 0, false, 0},
      {-1, 600, 570, false, 570}, {63, 200, 0, false, 64},   {64, 200, 0, false, 65},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.border_at << " " << c.from << " " << c.bound);
    // 2 is also the fill colour, so on the second pass the run ends at the same column but must
    // report no change.
    for (const std::uint8_t before : {std::uint8_t{0}, std::uint8_t{2}}) {
      std::fill(row.bytes, row.bytes + Width, before);
      if (c.border_at >= 0) row.bytes[c.border_at] = 4;
      const Painted p = c.rightwards ? paint_right(row.bytes, c.from, c.bound, 2, 4)
                                     : paint_left(row.bytes, c.from, c.bound, 2, 4);
      EXPECT_EQ(p.end, c.end);
      // For an empty run these still span two columns, 99 and 100 for a start at 100, so it is the
      // comparison of p.end with the column before the start that recognises it.
      const int lo = std::min(c.from, p.end), hi = std::max(c.from, p.end);
      EXPECT_EQ(p.changed, before != 2 && lo <= hi && p.end != c.from + (c.rightwards ? -1 : 1));
      for (int x = 0; x < Width; ++x) {
        const bool painted = x >= lo && x <= hi && p.end != c.from + (c.rightwards ? -1 : 1);
        // Pixels beyond the run must keep their old value, and the border its 4.
        ASSERT_EQ(row.bytes[x], painted ? 2 : x == c.border_at ? 4 : before) << x;
      }
    }
  }
}

}  // namespace
}  // namespace vl
