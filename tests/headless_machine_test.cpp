/*
 * Drives the headless machine from short key scripts and checks when keys, tone ticks and
 * snapshots arrive on its simulated clock. Most tests build a machine, move time on with wait or
 * delay, then compare now() and the key queue with exact expected values. A wait can end on a
 * script event or a tone tick, while a delay runs for a given time and delivers what falls due
 * within it. Listeners and handlers are plain local objects that the machine calls back during
 * those two calls, so their fields have to be set before time moves.
 */
#include "machines/headless/headless_machine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "platform/key_script/key_script.h"
#include "platform/output/png_writer.h"

namespace vl {
namespace {

// Used for delays whose exact length is unimportant. Expected script times go through
// nearest_machine_time instead, because a multiple of this divided value need not equal the
// rounded time.
constexpr MachineTime Ms{TimerClockHz / 1000};

HeadlessMachine machine_for(const std::string& script) {
  return HeadlessMachine(parse_key_script(script));
}

// Records the machine time of each tick. The machine pointer has to be set before the clock
// starts, since the callback dereferences it.
struct CountTicks : ToneClockListener {
  HeadlessMachine* machine = nullptr;
  std::vector<MachineTime> at;
  // With -1 the clock is never told to stop, because the count compared with it is at least 1.
  int stop_after = -1;
  ToneTick on_tone_tick() override {
    at.push_back(machine->now());
    // The current tick is already counted here, so stop_after = 3 stops the clock on the third
    // tick itself.
    return ToneTick{.stop_clock = static_cast<int>(at.size()) == stop_after};
  }
};

TEST(HeadlessMachine, WaitJumpsToTheNextKey) {
  HeadlessMachine m = machine_for("wait 250\ntype a\nwait 100\ntype b");
  m.wait(WaitFor::key_poll);
  EXPECT_EQ(m.now(), nearest_machine_time(std::chrono::microseconds{250'000}));
  EXPECT_EQ(m.key_queue().pop()->ch, 'a');
  // The script's second wait counts from the first key, so b is due at 250 + 100 = 350 ms.
  m.wait(WaitFor::key_poll);
  EXPECT_EQ(m.now(), nearest_machine_time(std::chrono::microseconds{350'000}));
  EXPECT_EQ(m.key_queue().pop()->ch, 'b');
  // With the script used up, no key can ever come, so a further wait throws instead of blocking.
  EXPECT_THROW(m.wait(WaitFor::key_poll), MachineClosed);
  EXPECT_THROW(m.delay(Ms), MachineClosed);  // closed for good
}

TEST(HeadlessMachine, IdleKeyWaitsForAKeyWaitWithAnEmptyQueue) {
  HeadlessMachine m = machine_for("type a\nidle\ntype b");
  m.delay(10 * Ms);  // a delay delivers keys that are due, but is no key wait
  // A size of 1 also shows that b, which stands behind the idle, was not delivered by the delay.
  EXPECT_EQ(m.key_queue().size(), 1);
  EXPECT_EQ(m.key_queue().pop()->ch, 'a');
  m.wait(WaitFor::key_poll);
  EXPECT_EQ(m.key_queue().pop()->ch, 'b');
  // The idle key costs no machine time: the clock still stands where the delay left it.
  EXPECT_EQ(m.now(), 10 * Ms);
}

TEST(HeadlessMachine, IdleKeyIsNotPressedDuringAToneWait) {
  HeadlessMachine m = machine_for("idle\ntype b");
  CountTicks ticks;
  ticks.machine = &m;
  ticks.stop_after = 3;
  m.start_tone_clock(&ticks);
  // These ticks are not marked quiet, so the wait returns after the first one, one TonePeriod in.
  m.wait(WaitFor::tone);
  EXPECT_TRUE(m.key_queue().empty());
  EXPECT_EQ(m.now(), TonePeriod);
  // A key wait with an empty queue satisfies the idle, so b arrives at once and the clock does not
  // move.
  m.wait(WaitFor::key_poll);
  EXPECT_EQ(m.key_queue().pop()->ch, 'b');
  EXPECT_EQ(m.now(), TonePeriod);
}

TEST(HeadlessMachine, WaitAfterIdleCountsFromTheIdleMoment) {
  HeadlessMachine m = machine_for("idle\nwait 200\ntype b");
  m.delay(1000 * Ms);         // the program is busy for a second
  m.wait(WaitFor::key_poll);  // now idle: the wait begins
  // The first key wait only reaches the idle and starts the 200 ms; it returns without a key, and
  // the second wait jumps to b.
  EXPECT_TRUE(m.key_queue().empty());
  m.wait(WaitFor::key_poll);
  EXPECT_EQ(m.key_queue().pop()->ch, 'b');
  EXPECT_EQ(m.now(), 1000 * Ms + nearest_machine_time(std::chrono::microseconds{200'000}));
}

TEST(HeadlessMachine, TicksComeOnePeriodApartFromTheStart) {
  HeadlessMachine m;
  // Starting off zero tells ticks counted from the clock's start apart from ticks on multiples of
  // the period since time 0.
  m.delay(MachineTime{1000});
  CountTicks ticks;
  ticks.machine = &m;
  ticks.stop_after = 4;
  m.start_tone_clock(&ticks);
  // Far longer than four periods, so exactly four recorded ticks prove that stop_clock took effect
  // in the middle of the delay.
  m.delay(100 * TonePeriod);
  const MachineTime start{1000};
  const std::vector<MachineTime> expected{start + TonePeriod, start + 2 * TonePeriod,
                                          start + 3 * TonePeriod, start + 4 * TonePeriod};
  EXPECT_EQ(ticks.at, expected);
  EXPECT_FALSE(m.tone_clock_running());
}

// A tone wait runs on over quiet ticks, to the first tick that is not quiet, but never past a
// key the script has due: that key ends the wait before the ticks after it run.
TEST(HeadlessMachine, ToneWaitRunsOnOverQuietTicksUpToTheScriptsNextKey) {
  struct QuietTicks final : ToneClockListener {
    int ticks = 0;
    // Has to be set before the first tick, because the callback takes a remainder by it.
    int loud_every = 0;
    ToneTick on_tone_tick() override {
      ++ticks;
      return ToneTick{.quiet = ticks % loud_every != 0};
    }
  };
  {
    HeadlessMachine m;
    QuietTicks listener;
    listener.loud_every = 10;
    m.start_tone_clock(&listener);
    m.wait(WaitFor::tone);
    EXPECT_EQ(listener.ticks, 10);
    EXPECT_EQ(m.now(), 10 * TonePeriod);
    m.wait(WaitFor::tone);
    EXPECT_EQ(listener.ticks, 20);
    m.stop_tone_clock();
  }
  {
    // The key at 6 ms falls between the third tick (5.1 ms) and the fourth (6.9 ms).
    HeadlessMachine m = machine_for("wait 6\ntype a");
    QuietTicks listener;
    // No tick in this block is loud, so only the key at 6 ms can end the first wait.
    listener.loud_every = 1000;
    m.start_tone_clock(&listener);
    m.wait(WaitFor::tone);
    EXPECT_EQ(listener.ticks, 3);
    EXPECT_EQ(m.now(), 3 * TonePeriod);
    EXPECT_TRUE(m.key_queue().empty());
    // The first wait stopped short of the key with the queue still empty; this one delivers it.
    m.wait(WaitFor::tone);
    EXPECT_EQ(m.key_queue().pop()->ch, 'a');
    m.stop_tone_clock();
  }
}

// A callback that calls the machine back breaks its contract (on the window it would race or
// deadlock); the headless machine refuses it loudly instead of re-entering.
TEST(HeadlessMachine, CallbacksMustNotCallTheMachine) {
  // One object serves as both listener and handler, so the same forbidden call can be made from a
  // tick and from a key.
  struct Reentrant final : ToneClockListener, InputHandler {
    HeadlessMachine* machine = nullptr;
    void (*call)(HeadlessMachine&) = nullptr;
    ToneTick on_tone_tick() override {
      call(*machine);
      return {};
    }
    bool on_key(const KeyEvent&) override {
      call(*machine);
      return true;
    }
    void on_close_request() override {}
  };
  const struct {
    const char* name;
    void (*call)(HeadlessMachine&);
  } calls[] = {
      {"stop_tone_clock", [](HeadlessMachine& m) { m.stop_tone_clock(); }},
      {"wait", [](HeadlessMachine& m) { m.wait(WaitFor::tone); }},
      {"delay", [](HeadlessMachine& m) { m.delay(TonePeriod); }},
      {"set_input_handler", [](HeadlessMachine& m) { m.set_input_handler(nullptr); }},
  };
  for (const auto& c : calls) {
    SCOPED_TRACE(c.name);
    {
      HeadlessMachine m;
      Reentrant tick;
      tick.machine = &m;
      tick.call = c.call;
      m.start_tone_clock(&tick);
      EXPECT_THROW(m.delay(10 * TonePeriod), std::logic_error) << "from a tick";
    }
    {
      HeadlessMachine m = machine_for("type a");
      Reentrant handler;
      handler.machine = &m;
      handler.call = c.call;
      m.set_input_handler(&handler);
      EXPECT_THROW(m.wait(WaitFor::key_poll), std::logic_error) << "from a key";
      // Must not throw: the refusal ends with the callback, even when an exception leaves it.
      m.stop_tone_clock();  // the machine is usable again afterwards
    }
  }
}

// The script types 17 letters at once, more than the queue holds. Each drain makes room for those
// held back, and MachineClosed ends the loop once all are read.
TEST(HeadlessMachine, FullQueueHoldsKeysBack) {
  HeadlessMachine m = machine_for("type abcdefghijklmnopq");
  m.wait(WaitFor::key_poll);
  EXPECT_EQ(m.key_queue().size(), KeyQueue::Capacity);
  std::string read;
  try {
    for (;;) {
      while (auto key = m.key_queue().pop()) read += static_cast<char>(key->ch);
      m.wait(WaitFor::key_poll);
    }
  } catch (const MachineClosed&) {
  }
  EXPECT_EQ(read, "abcdefghijklmnopq");  // none lost
}

TEST(HeadlessMachine, FullQueueHoldsKeysBackUntilARead) {
  HeadlessMachine m = machine_for("type abcdefghijklmnopq");
  m.wait(WaitFor::key_poll);
  m.key_queue().pop();
  m.wait(WaitFor::key_poll);  // room for one more
  EXPECT_EQ(m.key_queue().size(), KeyQueue::Capacity);
  std::string rest;
  while (auto key = m.key_queue().pop()) rest += static_cast<char>(key->ch);
  // The first wait queued a to o, 15 keys. Popping a made room for p alone, so b to p are read and
  // q is still held back.
  EXPECT_EQ(rest, "bcdefghijklmnop");
}

// quiet_until is the first moment a delay could deliver something; a delay ending before it
// changes nothing but the clock, and one reaching it delivers what was due.
constexpr MachineTime script_ms(int ms) {
  return nearest_machine_time(std::chrono::milliseconds{ms});
}

// Each case prepares a machine with `before`, compares quiet_until with the expected moment, then
// delays up to that moment to see that it is neither too early nor too late.
TEST(HeadlessMachine, QuietUntilTheNextThingThatCanHappenInADelay) {
  const MachineTime Forever = MachineTime::max();
  const struct {
    const char* name;
    const char* script;
    void (*before)(HeadlessMachine&);
    MachineTime quiet;
    std::size_t keys_after_delay;  // in the queue after a delay to `quiet` (none: Forever)
  } cases[] = {
      {"the next key", "wait 250\ntype a", [](HeadlessMachine&) {}, script_ms(250), 1},
      {"a script used up", "", [](HeadlessMachine&) {}, Forever, 0},
      {"idle next: only in a wait", "idle\ntype b", [](HeadlessMachine&) {}, Forever, 0},
      {"a key due now", "type ab", [](HeadlessMachine&) {}, MachineTime{0}, 2},
      {"after one key, the next", "type a\nwait 40\ntype b",
       [](HeadlessMachine& m) { m.delay(Ms); }, script_ms(40), 2},
      {"a full queue holds the next key back", "type abcdefghijklmnopq",
       [](HeadlessMachine& m) { m.wait(WaitFor::key_poll); }, Forever, KeyQueue::Capacity},
      {"until it has room", "type abcdefghijklmnopq",
       [](HeadlessMachine& m) {
         m.wait(WaitFor::key_poll);
         m.key_queue().pop();
       },
       MachineTime{0}, KeyQueue::Capacity},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessMachine m = machine_for(c.script);
    c.before(m);
    const MachineTime quiet = m.quiet_until();
    EXPECT_EQ(quiet, c.quiet);
    const std::size_t keys = m.key_queue().size();
    // Forever cannot be delayed to, so a long delay that leaves the queue unchanged stands in for
    // it.
    if (quiet == Forever) {
      m.delay(1000 * Ms);
      EXPECT_EQ(m.key_queue().size(), keys);
      continue;
    }
    if (quiet > m.now()) {
      // Stops one clock unit short of the quiet time, where nothing may have been delivered yet.
      m.delay(quiet - m.now() - MachineTime{1});
      EXPECT_EQ(m.key_queue().size(), keys) << "before the quiet time";
    }
    // Covers the last unit, or is a delay of zero when the quiet time is now; even a zero delay
    // delivers keys that are due.
    m.delay(quiet - m.now());
    EXPECT_EQ(m.key_queue().size(), c.keys_after_delay);
  }
}

TEST(HeadlessMachine, NothingIsQuietWhileTheToneClockRunsOrTheMachineCloses) {
  HeadlessMachine m = machine_for("wait 500\ntype a");
  CountTicks ticks;
  ticks.machine = &m;
  m.start_tone_clock(&ticks);
  // With the tone clock running there is no quiet stretch at all, although the next key is 500 ms
  // away.
  EXPECT_EQ(m.quiet_until(), m.now());
  m.stop_tone_clock();
  EXPECT_EQ(m.quiet_until(), script_ms(500));
  m.wait(WaitFor::key_poll);
  EXPECT_THROW(m.wait(WaitFor::key_poll), MachineClosed);
  EXPECT_EQ(m.quiet_until(), m.now());
}

// Binary mode keeps the bytes unchanged. A file that cannot be opened gives an empty string, which
// the caller has to check for.
std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(HeadlessMachine, SnapWritesThePictureAtThatMoment) {
  // Three pictures: one shown before the snap's moment, the one shown at it, one shown after.
  const std::string path = testing::TempDir() + "snap_test.png";
  const std::string expected_path = testing::TempDir() + "snap_expected.png";
  // A picture left by an earlier run could otherwise satisfy the comparison without any snap being
  // written.
  std::remove(path.c_str());
  HeadlessMachine m = machine_for("wait 10\nsnap " + path + "\nwait 10\ntype x");
  m.set_png_encoder(encode_png);
  Frame earlier, at_snap, later;
  earlier.at(1, 1) = 4;
  at_snap.at(5, 7) = 9;
  later.at(600, 400) = 12;
  m.enter_display();
  m.present(earlier);
  m.present(at_snap);
  // This wait returns at the snap without a key, which lets the test present another picture
  // between the snap and the key.
  m.wait(WaitFor::key_poll);  // to the snap, 10 ms in
  EXPECT_EQ(m.now(), nearest_machine_time(std::chrono::microseconds{10'000}));
  m.present(later);
  m.wait(WaitFor::key_poll);  // to the key, 20 ms in
  EXPECT_TRUE(m.output_errors().empty());
  std::string error;
  ASSERT_TRUE(write_png(expected_path, at_snap, encode_png, &error)) << error;
  const std::string snapped = file_bytes(path);
  ASSERT_FALSE(snapped.empty());
  // Comparing inside EXPECT_TRUE keeps raw PNG bytes out of a failure message.
  EXPECT_TRUE(snapped == file_bytes(expected_path));
}

TEST(HeadlessMachine, SnapToAnUnwritablePlaceIsReported) {
  HeadlessMachine m = machine_for("snap /nonexistent-dir/x.png");
  // A failed snap does not throw; the error is collected with its script line number and the wait
  // returns normally.
  m.wait(WaitFor::key_poll);
  ASSERT_EQ(m.output_errors().size(), 1u);
  EXPECT_EQ(m.output_errors()[0], "line 1: /nonexistent-dir/x.png: No such file or directory");
}

TEST(HeadlessMachine, RestoredDisplayKeepsTheLastPictureUnlessToldNotTo) {
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep);
    HeadlessMachine m;
    m.set_keep_last_picture(keep);
    Frame frame;
    frame.at(5, 7) = 9;
    m.enter_display();
    m.present(frame);
    // Equal addresses mean the machine refers to the caller's frame while it is shown, so that
    // frame has to stay alive until the display is restored.
    EXPECT_EQ(m.last_frame(), &frame);  // while shown, the picture itself either way
    m.restore_display();
    // Changing the caller's frame after the restore shows that the kept picture is a separate
    // copy: it still reads 9.
    frame.at(5, 7) = 0;
    EXPECT_FALSE(m.display_on());
    if (keep) {
      ASSERT_NE(m.last_frame(), nullptr);
      EXPECT_EQ(m.last_frame()->at(5, 7), 9);
    } else {
      EXPECT_EQ(m.last_frame(), nullptr);
    }
  }
}

}  // namespace
}  // namespace vl
