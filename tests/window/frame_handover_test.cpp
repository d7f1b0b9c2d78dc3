/*
 * Checks how pictures pass from a drawing thread to a showing one, first step by step on a single
 * thread and then with two. A put() replaces whatever is waiting and returns true only when no
 * earlier picture is still untaken; take() empties the slot, so the next put() returns true again.
 */
#include "machines/window/core/frame_handover.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

namespace vl {
namespace {

using Steady = FrameHandover::Steady;

std::unique_ptr<Frame> frame_of(std::uint8_t colour) {
  auto frame = std::make_unique<Frame>();
  frame->pixels.fill(colour);
  frame->palette.fill(Rgb6{colour, colour, colour});
  return frame;
}

TEST(FrameHandover, OneWakePerPictureTakenAndTheNewestWins) {
  FrameHandover h;
  auto picture = std::make_unique<Picture>();
  EXPECT_FALSE(h.dirty());
  const Steady::time_point first = Steady::now();
  EXPECT_TRUE(h.put(*frame_of(1), first)) << "the first picture wakes the main thread";
  EXPECT_FALSE(h.put(*frame_of(2), first + std::chrono::seconds(1))) << "a wake is on its way";
  EXPECT_TRUE(h.dirty());
  EXPECT_EQ(h.take(picture), first + std::chrono::seconds(1));
  EXPECT_EQ(picture->pixels[0], 2);
  EXPECT_EQ(picture->palette[15].g, 2);
  EXPECT_FALSE(h.dirty());
  EXPECT_TRUE(h.put(*frame_of(3))) << "taken: the next picture wakes again";
}

// The game thread draws while the main thread shows: every picture the main thread takes is
// one whole picture the game put, never older than the one before it.
TEST(FrameHandover, PicturesAreWholeAndInOrderAcrossThreads) {
  constexpr int Pictures = 255;  // one colour byte each
  FrameHandover h;
  std::atomic<bool> done{false};
  std::thread game([&] {
    auto frame = std::make_unique<Frame>();
    for (int i = 1; i <= Pictures; ++i) {
      frame->pixels.fill(static_cast<std::uint8_t>(i));
      // Pixels and palette both carry i, so a picture mixed from two puts can be told: 70 gives
      // pixels of 70 and a red of 6.
      frame->palette.fill(Rgb6{static_cast<std::uint8_t>(i % 64), 0, 0});
      h.put(*frame);
    }
    done.store(true);
  });
  auto picture = std::make_unique<Picture>();
  int last = 0;
  int torn = 0;
  int backwards = 0;
  // `done` is read before dirty(): once it is true the last put() has happened, so dirty() cannot
  // miss it. The other way round, the last picture could arrive between the two checks and be left
  // untaken.
  while (!done.load() || h.dirty()) {
    if (!h.dirty()) {
      std::this_thread::yield();
      continue;
    }
    h.take(picture);
    const int now = picture->pixels[0];
    if (std::any_of(picture->pixels.begin(), picture->pixels.end(),
                    [&](std::uint8_t p) { return p != now; }) ||
        picture->palette[0].r != now % 64)
      ++torn;
    // Gaps are fine, as a put() may replace a picture nobody took; only a smaller number counts.
    if (now < last) ++backwards;
    last = now;
  }
  game.join();
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(backwards, 0);
  EXPECT_EQ(last, Pictures) << "the last picture put is the one left to show";
}

}  // namespace
}  // namespace vl
