#include "machines/window/core/wake_counter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace vl {
namespace {

using Steady = WakeCounter::Steady;

// Far enough that a missed wake-up shows as a failure instead of a hang.
Steady::time_point far() {
  return Steady::now() + std::chrono::seconds(30);
}

TEST(WakeCounter, WhatCameBeforeTheWaitWakesItOnce) {
  WakeCounter w;
  w.count_keys(2);
  EXPECT_TRUE(w.wait_event(false, far()));
  EXPECT_FALSE(w.wait_event(false, Steady::now())) << "the keys were seen already";
}

TEST(WakeCounter, TicksWakeOnlyWaitsThatAreNotForAKey) {
  WakeCounter w;
  w.count_tick();
  EXPECT_FALSE(w.wait_event(false, Steady::now()));
  w.count_tick();
  EXPECT_TRUE(w.wait_event(true, far()));
  w.count_keys(1);
  EXPECT_TRUE(w.wait_event(true, far())) << "a key wakes every wait";
}

TEST(WakeCounter, TimeMovingOnWakesOnlyAWaitOnTheClock) {
  WakeCounter w;
  const std::uint64_t seen = w.generation();
  w.time_moved();
  EXPECT_FALSE(w.wait_event(true, Steady::now()));
  EXPECT_TRUE(w.wait_change(seen, far()));
  EXPECT_FALSE(w.wait_change(w.generation(), Steady::now()));
}

// The other threads' signals reach a game thread that sleeps with no limit.
TEST(WakeCounter, SignalsFromOtherThreadsWakeASleeper) {
  struct Case {
    const char* name;
    void (*signal)(WakeCounter&);
    bool ticks;
  };
  const Case cases[] = {
      {"key", [](WakeCounter& w) { w.count_keys(1); }, false},
      {"tick", [](WakeCounter& w) { w.count_tick(); }, true},
      {"close", [](WakeCounter& w) { w.close(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WakeCounter w;
    bool woken = false;
    std::thread game([&] { woken = w.wait_event(c.ticks, far()); });
    c.signal(w);
    game.join();
    EXPECT_TRUE(woken);
  }
}

TEST(WakeCounter, ClosingWakesEveryLaterWait) {
  WakeCounter w;
  EXPECT_FALSE(w.closing());
  w.close();
  EXPECT_TRUE(w.closing());
  EXPECT_TRUE(w.wait_event(false, far()));
  EXPECT_TRUE(w.wait_event(false, far()));
}

// Many keys from another thread while the game waits for each: the game never sleeps through a
// key (the loop would hang on the far deadline), and once the sender is done nothing is left.
TEST(WakeCounter, NoKeyIsLostBetweenThreads) {
  constexpr int Keys = 2000;
  WakeCounter w;
  std::atomic<int> sent{0};
  std::thread main_thread([&] {
    for (int i = 0; i < Keys; ++i) {
      w.count_keys(1);
      sent.fetch_add(1);
    }
  });
  while (sent.load() < Keys) ASSERT_TRUE(w.wait_event(false, far()));
  main_thread.join();
  w.wait_event(false, Steady::now());  // the last keys, if they came after the last wake
  EXPECT_FALSE(w.wait_event(false, Steady::now()));
}

}  // namespace
}  // namespace vl
