// What the game draws is handed over once it waits, whole, and a long run of drawing with no wait
// is still handed over at the pace it is given.
#include "machines/window/core/drawing_batch.h"

#include <gtest/gtest.h>

#include <memory>

namespace vl {
namespace {

using Steady = DrawingBatch::Steady;
using std::chrono::milliseconds;

TEST(DrawingBatch, AMoveIsHandedOverOnceAtTheWaitWithItsLastDrawing) {
  DrawingBatch batch(milliseconds(16));
  auto frame = std::make_unique<Frame>();
  Steady::time_point drawn_at{};
  EXPECT_EQ(batch.take(&drawn_at), nullptr) << "nothing drawn yet";
  const Steady::time_point key = Steady::now();
  EXPECT_FALSE(batch.drawn(*frame, key + milliseconds(1))) << "the square left";
  EXPECT_FALSE(batch.drawn(*frame, key + milliseconds(2))) << "the stone";
  EXPECT_EQ(batch.take(&drawn_at), frame.get());
  EXPECT_EQ(drawn_at, key + milliseconds(2));
  EXPECT_EQ(batch.take(&drawn_at), nullptr) << "taken once";
  // The next move starts a batch of its own, however long the game waited.
  EXPECT_FALSE(batch.drawn(*frame, key + milliseconds(500)));
  EXPECT_EQ(batch.take(&drawn_at), frame.get());
}

TEST(DrawingBatch, DrawingWithNoWaitIsHandedOverOnceItHasGoneUnseenTooLong) {
  DrawingBatch batch(milliseconds(16));
  auto frame = std::make_unique<Frame>();
  const Steady::time_point start = Steady::now();
  int handed_over = 0;
  Steady::time_point drawn_at{};
  // Two seconds of drawing every millisecond: about one hand-over every 16 ms.
  for (int ms = 0; ms < 2000; ++ms) {
    if (batch.drawn(*frame, start + milliseconds(ms))) {
      ++handed_over;
      ASSERT_EQ(batch.take(&drawn_at), frame.get());
      EXPECT_EQ(drawn_at, start + milliseconds(ms));
    }
  }
  EXPECT_EQ(handed_over, 2000 / 17);
}

}  // namespace
}  // namespace vl
