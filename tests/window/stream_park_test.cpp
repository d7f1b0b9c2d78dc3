#include "machines/window/core/stream_park.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace vl {
namespace {

using Steady = std::chrono::steady_clock;

// Waits for `done` under no lock, yielding; false after far too long instead of a hang.
template <typename Pred>
bool eventually(Pred done) {
  const auto until = Steady::now() + std::chrono::seconds(30);
  while (!done()) {
    if (Steady::now() > until) return false;
    std::this_thread::yield();
  }
  return true;
}

// The quiet count: due once AfterFrames quiet frames follow the last block that was not quiet.
TEST(StreamPark, DueAfterASecondOfQuietStreamSinceTheLastSound) {
  constexpr std::int64_t Second = StreamPark::AfterFrames;
  struct Case {
    const char* name;
    std::vector<std::pair<std::int64_t, bool>> blocks;  // frames, quiet
    bool due;
  };
  const Case cases[] = {
      {"nothing rendered", {}, false},
      {"one frame short", {{Second - 1, true}}, false},
      {"a second in one block", {{Second, true}}, true},
      {"a second in blocks", {{Second / 2, true}, {Second / 4, true}, {Second / 4, true}}, true},
      {"a sound at the end", {{Second, true}, {512, false}}, false},
      {"a sound between", {{Second - 1, true}, {512, false}, {Second - 1, true}}, false},
      {"a second after a sound", {{2 * Second, true}, {512, false}, {Second, true}}, true},
  };
  for (const Case& c : cases) {
    StreamPark park;
    for (const auto& [frames, quiet] : c.blocks) park.count(frames, quiet);
    EXPECT_EQ(park.due(), c.due) << c.name;
  }
}

// The callback's thread parks under the owner's lock and lets it go meanwhile; machine time runs
// on the monotonic clock from the stream's time at the park; wake() lets the thread go on and
// the count starts again.
TEST(StreamPark, ParkedThreadWaitsWithTheLockFreeUntilWoken) {
  std::mutex mutex;
  StreamPark park;
  park.count(StreamPark::AfterFrames, true);
  ASSERT_TRUE(park.due());
  const MachineTime at_park{123'456};

  Steady::time_point before_park;
  std::thread callback([&] {
    std::unique_lock lock(mutex);
    before_park = Steady::now();
    park.park(lock, at_park);
  });
  ASSERT_TRUE(eventually([&] { return park.parked(); }));

  {
    std::lock_guard lock(mutex);  // free while parked
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const MachineTime now = park.now();
    const Steady::time_point after = Steady::now();
    EXPECT_GE(now, at_park + floor_machine_time(std::chrono::milliseconds(20)));
    EXPECT_LE(now, at_park + floor_machine_time(after - before_park));
    park.wake();
    EXPECT_FALSE(park.parked());
    EXPECT_FALSE(park.due());
  }
  callback.join();
  EXPECT_FALSE(park.parked());
}

// Parks and wakes on two threads, many times over (also under ThreadSanitizer), wakes coming
// before parks as well as during them: every park ends.
TEST(StreamPark, EveryParkEndsWhenWoken) {
  std::mutex mutex;
  StreamPark park;
  constexpr int Parks = 200;
  std::atomic<int> parks_done{0};
  std::thread callback([&] {
    for (int i = 0; i < Parks; ++i) {
      std::unique_lock lock(mutex);
      park.count(StreamPark::AfterFrames, true);
      if (park.due()) park.park(lock, MachineTime{i});
      parks_done.store(i + 1);
    }
  });
  std::thread waker([&] {
    while (parks_done.load() < Parks) {
      std::lock_guard lock(mutex);
      park.wake();
    }
  });
  ASSERT_TRUE(eventually([&] { return parks_done.load() == Parks; }));
  callback.join();
  waker.join();
  EXPECT_FALSE(park.parked());
}

}  // namespace
}  // namespace vl
