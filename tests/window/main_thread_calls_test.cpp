#include "machines/window/core/main_thread_calls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace vl {
namespace {

using Call = MainThreadCalls::Call;

TEST(MainThreadCalls, NothingAskedNothingMade) {
  MainThreadCalls calls([] {});
  int made = 0;
  calls.serve([&](Call) { return ++made, true; });
  EXPECT_EQ(made, 0);
}

// The main thread sleeps until it is woken, as the window's event loop does; each call the game
// thread makes wakes it, runs there, and hands its own answer back.
TEST(MainThreadCalls, EachCallRunsOnTheMainThreadWithItsAnswer) {
  std::mutex mutex;
  std::condition_variable cv;
  int wakes = 0;
  MainThreadCalls calls([&] {
    {
      std::lock_guard lock(mutex);
      ++wakes;
    }
    cv.notify_all();
  });

  const std::thread::id main_id = std::this_thread::get_id();
  std::vector<Call> made;
  bool off_main = false;
  std::vector<bool> answers;
  std::atomic<bool> done{false};
  std::thread game([&] {
    answers.push_back(calls.call(Call::enter));
    answers.push_back(calls.call(Call::restore));
    answers.push_back(calls.call(Call::enter));
    done.store(true);
    cv.notify_all();
  });
  int seen = 0;
  while (!done.load()) {
    {
      std::unique_lock lock(mutex);
      // Far enough that a missing wake shows as a failure instead of a hang.
      ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(30),
                              [&] { return wakes != seen || done.load(); }));
      seen = wakes;
    }
    calls.serve([&](Call call) {
      off_main = off_main || std::this_thread::get_id() != main_id;
      made.push_back(call);
      return call == Call::enter && made.size() == 1;  // the second enter fails
    });
  }
  game.join();
  EXPECT_EQ(made, (std::vector<Call>{Call::enter, Call::restore, Call::enter}));
  EXPECT_EQ(answers, (std::vector<bool>{true, false, false}));
  EXPECT_FALSE(off_main);
  EXPECT_EQ(wakes, 3);
}

}  // namespace
}  // namespace vl
