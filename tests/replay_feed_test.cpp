#include "platform/key_script/replay_feed.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/pc_keyboard.h"

namespace vl {
namespace {

using std::chrono::milliseconds;
constexpr MachineTime Never = ReplayFeed::Never;

MachineTime ms(int n) {
  return nearest_machine_time(milliseconds{n});
}

ReplayFeed feed(const std::string& script) {
  return ReplayFeed(parse_key_script(script));
}

ReplayFeed::Waiting key_wait() {
  ReplayFeed::Waiting waiting;
  waiting.for_key = true;
  return waiting;
}

// A machine looks at the clock only when the program waits, later than a step was due: the waits
// after it still count from when it was due, so that lateness never adds up.
TEST(ReplayFeed, WaitsCountFromWhenTheStepWasDueNotFromALateLook) {
  KeyQueue queue;
  ReplayFeed f = feed("wait 100\ntype a\nwait 100\ntype b\n");
  EXPECT_EQ(f.next_time(key_wait(), queue), ms(100));
  EXPECT_FALSE(f.take(ms(99), key_wait(), queue));
  const auto a = f.take(ms(150), key_wait(), queue);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->kind, KeyScript::Kind::press);
  EXPECT_EQ(f.next_time(key_wait(), queue), ms(200));
  ASSERT_TRUE(f.take(ms(200), key_wait(), queue));
  EXPECT_TRUE(f.used_up());
  EXPECT_EQ(f.next_time(key_wait(), queue), Never);
}

// A press waits while the queue is full, except for the held program, whose release takes no
// room; once it happens, the next wait counts from that moment.
TEST(ReplayFeed, APressWaitsForRoomAndCountsFromWhenItWent) {
  KeyQueue queue;
  for (int i = 0; i < KeyQueue::Capacity; ++i) ASSERT_TRUE(queue.push({'1', 2}));
  ReplayFeed f = feed("wait 10\ntype 5\nwait 100\ntype 6\n");
  EXPECT_EQ(f.next_time(key_wait(), queue), Never);
  EXPECT_FALSE(f.take(ms(50), key_wait(), queue));
  ReplayFeed::Waiting held = key_wait();
  held.held = true;
  EXPECT_EQ(f.next_time(held, queue), ms(10));
  queue.pop();
  ASSERT_TRUE(f.take(ms(70), key_wait(), queue));
  EXPECT_EQ(f.next_time(key_wait(), queue), ms(170));
  // Keys the queue needs no room for (Break, a modifier alone) go whenever they are due.
  ReplayFeed free = feed("key Ctrl+Break\n");
  queue.push({'1', 2});
  ASSERT_TRUE(queue.full());
  EXPECT_EQ(free.next_time(key_wait(), queue), MachineTime{0});
}

// `idle` answers only the first look of a key wait with the queue empty; a delay never takes
// it, nor a wait for a tone, and its moment is the wait's.
TEST(ReplayFeed, IdleAnswersOnlyAKeyWaitWithTheQueueEmpty) {
  struct Case {
    const char* name;
    bool for_key;
    bool first;
    bool queue_empty;
    bool happens;
  };
  const Case cases[] = {
      {"key wait", true, true, true, true},
      {"after a step of the same wait", true, false, true, false},
      {"keys in the queue", true, true, false, false},
      {"a tone or a delay", false, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyQueue queue;
    if (!c.queue_empty) queue.push({'1', 2});
    ReplayFeed f = feed("idle\nwait 100\ntype 5\n");
    ReplayFeed::Waiting waiting;
    waiting.for_key = c.for_key;
    waiting.first = c.first;
    EXPECT_EQ(f.take(ms(40), waiting, queue).has_value(), c.happens);
    if (c.happens) {
      EXPECT_EQ(f.next_time(waiting, queue), ms(140));
    }
  }
}

// A delay takes what falls inside it, and nothing after its end.
TEST(ReplayFeed, ADelayTakesNothingPastItsEnd) {
  KeyQueue queue;
  ReplayFeed f = feed("wait 100\nsnap a.png\n");
  ReplayFeed::Waiting delay;
  delay.until = ms(80);
  EXPECT_EQ(f.next_time(delay, queue), Never);
  EXPECT_FALSE(f.take(ms(120), delay, queue));
  delay.until = ms(100);
  const auto snap = f.take(ms(120), delay, queue);
  ASSERT_TRUE(snap);
  EXPECT_EQ(snap->file, "a.png");
}

// One look of the program takes what answers it: a wait the steps of one moment, a held program
// one key, a delay everything due up to its end.
TEST(ReplayFeed, OneLookTakesTheStepsOfOneMomentOneHeldKeyOrAllOfADelay) {
  const char* const script = "wait 10\ntype ab\nsnap s.png\nwait 5\ntype c\nwait 100\ntype d\n";
  struct Case {
    const char* name;
    bool held;
    int until_ms;  // 0: no end (a wait)
    const char* taken;
  };
  const Case cases[] = {
      {"a wait", false, 0, "ab+"},
      {"a held program", true, 0, "a"},
      {"a delay", false, 50, "ab+c"},
      {"a delay ending before the first", false, 5, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyQueue queue;
    ReplayFeed f = feed(script);
    ReplayFeed::Waiting waiting;
    waiting.for_key = c.until_ms == 0;
    waiting.held = c.held;
    if (c.until_ms != 0) waiting.until = ms(c.until_ms);
    std::string taken;
    const bool any = f.take_due([] { return ms(60); }, waiting, queue,
                                [&](const KeyScript::Step& step) {
                                  if (step.kind == KeyScript::Kind::snap) {
                                    taken += '+';
                                  } else {
                                    taken +=
                                        static_cast<char>(us_character(step.chord.scan, false));
                                  }
                                });
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(any, !taken.empty());
  }
}

}  // namespace
}  // namespace vl
