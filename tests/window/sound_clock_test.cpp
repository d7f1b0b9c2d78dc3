#include "machines/window/core/sound_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/speaker_synth.h"
#include "tests/support/render_speaker.h"

namespace vl {
namespace {

constexpr MachineTime P = TonePeriod;
constexpr std::size_t Block = 512;

// Waits for `done` to come true, yielding meanwhile; false after far too long (instead of a
// hang when it never does).
template <typename Pred>
bool eventually(Pred done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::yield();
  }
  return true;
}

// A sound card that the test drives: pull() hands the clock one block, on the caller's thread,
// or a thread of its own pulls blocks as fast as it can.
class FakeDevice final : public AudioDevice {
 public:
  struct State {
    Fill fill;
    bool started = false;
    bool stopped = false;
    bool refuse = false;
    std::vector<std::int16_t> samples;  // everything pulled so far
  };
  explicit FakeDevice(State& state) : s_(state) {}
  bool start(Fill fill, std::string* error) override {
    if (s_.refuse) {
      *error = "the fake says no";
      return false;
    }
    s_.fill = std::move(fill);
    s_.started = true;
    return true;
  }
  void stop() override { s_.stopped = true; }

  static void pull(State& s, std::size_t frames) {
    std::vector<std::int16_t> block(frames);
    s.fill(block.data(), frames);
    s.samples.insert(s.samples.end(), block.begin(), block.end());
  }

 private:
  State& s_;
};

// Ticks: the first turns the speaker on, tick `last` turns it off and stops the clock.
struct Tune final : ToneClockListener {
  int last = 34;
  std::uint16_t divisor = 32248;
  std::atomic<int> ticks{0};
  ToneTick on_tone_tick() override {
    const int n = ++ticks;
    if (n == 1) return ToneTick{.speaker = ToneTick::Speaker::on, .divisor = divisor};
    if (n == last) return ToneTick{.speaker = ToneTick::Speaker::off, .stop_clock = true};
    return ToneTick{};
  }
};

// The tick runs before the samples around its moment are made, so a streamed tone is sample
// for sample the tone rendered whole from the same changes stamped with the ticks' times; and
// machine time is the stream's position.
TEST(SoundClock, StreamedTicksLandOnTheirExactSamples) {
  FakeDevice::State device;
  int advances = 0;
  SoundClock clock(std::make_unique<FakeDevice>(device), [&](bool) { ++advances; });
  ASSERT_EQ(clock.start(), "");
  ASSERT_TRUE(clock.has_sound());
  EXPECT_EQ(clock.now(), MachineTime{0});

  Tune tune;
  clock.start_tone_clock(&tune);
  for (int i = 0; i < 20; ++i) {
    FakeDevice::pull(device, Block);
    EXPECT_EQ(clock.now(), stream_time(static_cast<std::int64_t>(device.samples.size())));
  }
  EXPECT_EQ(tune.ticks, tune.last) << "no tick after the one that stopped the clock";
  EXPECT_GT(advances, 20);

  const std::vector<SpeakerChange> changes = {{P, SpeakerChange::Kind::on, tune.divisor},
                                              {tune.last * P, SpeakerChange::Kind::off, 0}};
  const std::vector<std::int16_t> whole = render_speaker(changes, clock.now());
  ASSERT_LE(whole.size(), device.samples.size());
  ASSERT_GT(whole.size(), device.samples.size() - Block);
  int differing = 0;
  for (std::size_t i = 0; i < whole.size(); ++i) differing += whole[i] != device.samples[i];
  EXPECT_EQ(differing, 0);
}

// A quiet tick wakes nobody: the game, waiting on the tones, sleeps through a tone's quiet
// ticks and is woken by the others alone.
TEST(SoundClock, OnlyTicksThatAreNotQuietWakeTheGame) {
  FakeDevice::State device;
  std::atomic<int> woken{0};
  SoundClock clock(std::make_unique<FakeDevice>(device), [&](bool ticked) { woken += ticked; });
  ASSERT_EQ(clock.start(), "");
  struct QuietTune final : ToneClockListener {
    std::atomic<int> ticks{0};
    ToneTick on_tone_tick() override {
      const int n = ++ticks;
      if (n == 1) return ToneTick{.speaker = ToneTick::Speaker::on, .divisor = 32248};
      if (n == 40) return ToneTick{.speaker = ToneTick::Speaker::off, .stop_clock = true};
      return ToneTick{.quiet = n != 20 && n != 39};
    }
  } tune;
  clock.start_tone_clock(&tune);
  for (int i = 0; i < 20; ++i) FakeDevice::pull(device, Block);
  EXPECT_EQ(tune.ticks, 40);
  EXPECT_EQ(woken, 4);  // ticks 1, 20, 39 and 40
}

// The game, woken by the tick that ended its last tone, starts the tone clock again while that
// block is still being made (here from the wake-up itself, on the audio thread): the new run's
// ticks start a period after what the stream has made, not at the block's start, where the
// ticks the stream had passed would all run at once and cut the tone short.
TEST(SoundClock, AToneClockStartedInsideABlockTicksFromWhereTheStreamIs) {
  FakeDevice::State device;
  Tune first, second;
  first.last = 6;  // its last tick near the end of the first block (6.2 periods)
  second.last = 10;
  SoundClock* restart = nullptr;
  SoundClock clock(std::make_unique<FakeDevice>(device), [&](bool ticked) {
    if (ticked && restart != nullptr && first.ticks == first.last) {
      std::exchange(restart, nullptr)->start_tone_clock(&second);
    }
  });
  restart = &clock;
  ASSERT_EQ(clock.start(), "");
  clock.start_tone_clock(&first);
  for (int i = 0; i < 4; ++i) {
    FakeDevice::pull(device, Block);
    SCOPED_TRACE(i);
    // A tick runs a little ahead of its samples, and the restart loses part of a period.
    EXPECT_LE(first.ticks + second.ticks, static_cast<int>(clock.now() / P) + 2);
  }
  EXPECT_EQ(first.ticks, first.last);
  EXPECT_EQ(second.ticks, second.last);
}

// A change the game makes sounds from the next block on, never in samples already handed over.
TEST(SoundClock, GameChangesSoundFromTheNextBlock) {
  FakeDevice::State device;
  SoundClock clock(std::make_unique<FakeDevice>(device), [](bool) {});
  clock.start();
  for (int i = 0; i < 3; ++i) FakeDevice::pull(device, Block);
  clock.change(SpeakerChange::Kind::on, 11931);
  for (int i = 0; i < 3; ++i) FakeDevice::pull(device, Block);
  const auto first_sound =
      static_cast<std::size_t>(std::find_if(device.samples.begin(), device.samples.end(),
                                            [](std::int16_t v) { return v != 0; }) -
                               device.samples.begin());
  EXPECT_GE(first_sound, 3 * Block);
  EXPECT_LE(first_sound, 3 * Block + 2 * SpeakerSynth::KernelHalfWidth);
}

// A thread asleep until a machine time is woken by the block that reaches it, not by every
// block before it, and not at all once it no longer asks.
TEST(SoundClock, TimeAdvanceWakesOnlyOnceTheAskedTimeIsReached) {
  FakeDevice::State device;
  std::vector<MachineTime> woken;  // now() at each on_advance(false)
  SoundClock* seen = nullptr;
  SoundClock clock(std::make_unique<FakeDevice>(device), [&](bool ticked) {
    if (!ticked) woken.push_back(seen->now());
  });
  seen = &clock;
  clock.start();
  for (int i = 0; i < 3; ++i) FakeDevice::pull(device, Block);
  EXPECT_TRUE(woken.empty()) << "nobody asked";

  const MachineTime at = stream_time(static_cast<std::int64_t>(5 * Block + Block / 2));
  clock.wake_at(at);
  for (int i = 0; i < 2; ++i) FakeDevice::pull(device, Block);
  EXPECT_TRUE(woken.empty()) << "woken before the time";
  FakeDevice::pull(device, Block);  // ends at 6 blocks, past the time
  ASSERT_EQ(woken.size(), 1u);
  EXPECT_GE(woken[0], at);
  FakeDevice::pull(device, Block);
  EXPECT_EQ(woken.size(), 2u)
      << "a time already passed wakes at every block until it is taken back";

  clock.wake_at(MachineTime::max());
  for (int i = 0; i < 3; ++i) FakeDevice::pull(device, Block);
  EXPECT_EQ(woken.size(), 2u);
}

// stop_tone_clock() returns only when no tick runs or will run, and start_tone_clock() right
// after a tick that stopped the clock starts a run that goes on, while the device pulls on a
// thread of its own. Each tick dawdles a little, so that the game's calls meet ticks in
// progress.
TEST(SoundClock, StopAndRestartMeetTicksInProgress) {
  FakeDevice::State device;
  SoundClock clock(std::make_unique<FakeDevice>(device), [](bool) {});
  clock.start();
  std::atomic<bool> quit{false};
  std::thread audio([&] {
    std::vector<std::int16_t> block(Block);
    while (!quit.load()) {
      device.fill(block.data(), block.size());
      // A real card leaves the lock alone for a block's time between blocks. A bare yield let
      // this thread take the lock again at once, for seconds, while the game's call waited.
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  });

  struct Guarded final : ToneClockListener {
    std::atomic<bool> stopped{true};  // set by the game once stop_tone_clock() has returned
    std::atomic<int> stop_at{0};      // the tick that stops the clock itself (0: none)
    std::atomic<int> ticks{0};
    std::atomic<int> late{0};
    ToneTick on_tone_tick() override {
      const int n = ++ticks;
      std::this_thread::sleep_for(std::chrono::microseconds(50));
      if (stopped.load()) ++late;
      return ToneTick{.speaker = ToneTick::Speaker::on, .stop_clock = n == stop_at, .divisor = 100};
    }
  } listener;

  for (int round = 0; round < 100; ++round) {
    // A run the game stops.
    listener.stopped.store(false);
    int before = listener.ticks.load();
    clock.start_tone_clock(&listener);
    ASSERT_TRUE(eventually([&] { return listener.ticks.load() != before; }));
    clock.stop_tone_clock();
    listener.stopped.store(true);

    // A run that stops itself, and the same listener started again while that tick may still
    // be running, as the tone engine does when a tone is queued just as the last one ends.
    listener.stopped.store(false);
    listener.stop_at.store(listener.ticks.load() + 1);
    clock.start_tone_clock(&listener);
    ASSERT_TRUE(eventually([&] { return listener.ticks.load() >= listener.stop_at.load(); }));
    clock.start_tone_clock(&listener);
    before = listener.ticks.load();
    ASSERT_TRUE(eventually([&] { return listener.ticks.load() > before + 1; }))
        << "the earlier run's stop ended the new run";
    clock.stop_tone_clock();
    listener.stopped.store(true);
  }
  quit.store(true);
  audio.join();
  EXPECT_EQ(listener.late.load(), 0);
  clock.stop();
}

// A sound card with a thread of its own that pulls blocks one after the other, as fast as the
// clock hands them over, holding a lock through each as SDL does (closing the device takes that
// lock). It keeps every block with the stream position it ends at. allow(n) lets it start n
// blocks in all and no more.
class ThreadDevice final : public AudioDevice {
 public:
  struct Pulled {
    std::int64_t end;  // frames, from the clock's now() once the fill has returned
    std::chrono::steady_clock::time_point returned;
    std::vector<std::int16_t> samples;
  };
  explicit ThreadDevice(const SoundClock* const& clock) : clock_(clock) {}
  ~ThreadDevice() override { stop(); }
  bool start(Fill fill, std::string*) override {
    fill_ = std::move(fill);
    thread_ = std::thread([this] { run(); });
    return true;
  }
  void stop() override {
    {
      std::lock_guard mixer(mixer_);
      std::lock_guard lock(mutex_);
      quit_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  void allow(std::uint64_t blocks) {
    {
      std::lock_guard lock(mutex_);
      limit_ = blocks;
    }
    cv_.notify_all();
  }
  std::uint64_t entered() const { return entered_.load(); }
  std::uint64_t returned() const { return returned_.load(); }
  std::vector<Pulled> pulled() {
    std::lock_guard lock(mutex_);
    return pulled_;
  }

 private:
  void run() {
    std::vector<std::int16_t> block(Block);
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [this] { return quit_ || entered_.load() < limit_; });
      }
      {
        std::lock_guard mixer(mixer_);
        {
          std::lock_guard lock(mutex_);
          if (quit_) return;
        }
        ++entered_;
        fill_(block.data(), block.size());
      }
      const std::int64_t end = SpeakerSynth::frames_until(clock_->now());
      {
        std::lock_guard lock(mutex_);
        pulled_.push_back({end, std::chrono::steady_clock::now(), block});
      }
      ++returned_;
      std::this_thread::yield();
    }
  }

  const SoundClock* const& clock_;
  Fill fill_;
  std::thread thread_;
  std::mutex mixer_;
  std::atomic<std::uint64_t> entered_{0};
  std::atomic<std::uint64_t> returned_{0};
  std::mutex mutex_;  // what follows
  std::condition_variable cv_;
  bool quit_ = false;
  std::uint64_t limit_ = UINT64_MAX;
  std::vector<Pulled> pulled_;
};

// The clock on a ThreadDevice, counting on_advance(false).
struct Streamed {
  const SoundClock* seen = nullptr;
  ThreadDevice* device = nullptr;
  std::atomic<int> time_advances{0};
  SoundClock clock;
  explicit Streamed(std::uint64_t limit = UINT64_MAX)
      : clock(
            [this, limit] {
              auto d = std::make_unique<ThreadDevice>(seen);
              d->allow(limit);
              device = d.get();
              return d;
            }(),
            [this](bool ticked) {
              if (!ticked) ++time_advances;
            }) {
    seen = &clock;
    clock.start();
  }
};

// Machine time read between two wall-clock readings: while the stream is parked it moves with
// the wall clock, so `later - earlier` lies between the wall time that surely passed between
// the two reads and the wall time around them (give or take the rounding to timer cycles).
struct Reading {
  std::chrono::steady_clock::time_point before, after;
  MachineTime at;
};
Reading read(const SoundClock& clock) {
  Reading r;
  r.before = std::chrono::steady_clock::now();
  r.at = clock.now();
  r.after = std::chrono::steady_clock::now();
  return r;
}
constexpr MachineTime Rounding{2};

std::size_t first_sound(const std::vector<std::int16_t>& samples) {
  return static_cast<std::size_t>(
      std::find_if(samples.begin(), samples.end(), [](std::int16_t v) { return v != 0; }) -
      samples.begin());
}

// The samples of the blocks pulled after the first park, in one piece, and where they start.
struct AfterPark {
  std::int64_t start = -1;
  std::vector<std::int16_t> samples;
};
AfterPark after_the_park(const std::vector<ThreadDevice::Pulled>& pulled) {
  AfterPark a;
  for (std::size_t i = 1; i < pulled.size(); ++i) {
    const std::int64_t start = pulled[i].end - static_cast<std::int64_t>(Block);
    if (a.start < 0 && start != pulled[i - 1].end) a.start = start;  // the stream skipped here
    if (a.start >= 0) {
      EXPECT_EQ(start, a.start + static_cast<std::int64_t>(a.samples.size())) << "a second park";
      a.samples.insert(a.samples.end(), pulled[i].samples.begin(), pulled[i].samples.end());
    }
  }
  return a;
}

// After a second of stream without sound or a wait for machine time the callback parks: its
// thread sleeps inside the fill and no block is pulled, while machine time runs on with the
// wall clock from where the stream stopped, never back. Clicks closer together than that never
// park it.
TEST(SoundClock, SilenceParksTheCallbackAndTimeRunsOnTheWallClock) {
  constexpr auto Silent = static_cast<std::uint64_t>(SoundClock::ParkAfterFrames / Block);
  Streamed s(Silent - 1);
  ASSERT_TRUE(eventually([&] { return s.device->returned() == Silent - 1; }));
  std::int64_t off_at = 0;  // frames
  for (int click = 0; click < 3; ++click) {
    s.clock.change(SpeakerChange::Kind::on, 1193);
    const std::uint64_t on_for = s.device->returned() + 2;
    s.device->allow(on_for);
    ASSERT_TRUE(eventually([&] { return s.device->returned() == on_for; }));
    EXPECT_LT(first_sound(s.device->pulled().back().samples), Block) << "the click sounds";
    off_at = SpeakerSynth::frames_until(s.clock.now());
    s.clock.change(SpeakerChange::Kind::off);
    // The block that carries the "off" and then just under a second of silence.
    const std::uint64_t until = s.device->returned() + Silent;
    s.device->allow(until);
    ASSERT_TRUE(eventually([&] { return s.device->returned() == until; }))
        << "parked before a second of silence";
  }
  s.device->allow(UINT64_MAX);
  ASSERT_TRUE(eventually([&] { return s.clock.parked(); }));
  const Reading first = read(s.clock);
  const std::uint64_t entered = s.device->entered();
  const std::uint64_t returned = s.device->returned();
  EXPECT_EQ(entered, returned + 1) << "the device's thread waits inside the fill";
  const ThreadDevice::Pulled last = s.device->pulled().back();
  EXPECT_GE(last.end - off_at, SoundClock::ParkAfterFrames);
  EXPECT_LE(last.end - off_at, SoundClock::ParkAfterFrames + 2 * std::int64_t{Block});
  // It parked after the last block returned; from there time runs on with the wall clock.
  EXPECT_GE(first.at, stream_time(last.end));
  EXPECT_LE(first.at, stream_time(last.end) + floor_machine_time(first.after - last.returned));

  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const Reading second = read(s.clock);
  EXPECT_GE(second.at - first.at + Rounding, floor_machine_time(second.before - first.after));
  EXPECT_LE(second.at - first.at, floor_machine_time(second.after - first.before) + Rounding);
  EXPECT_EQ(s.device->entered(), entered) << "no block while parked";
  EXPECT_EQ(s.device->returned(), returned);
  EXPECT_TRUE(s.clock.parked());
}

// Whatever needs sound or machine time wakes the parked stream at once, stop() included (the
// device's close waits for the callback); the stream goes on from the machine time of that
// moment, and sound asked for then starts in the first block.
TEST(SoundClock, EachTriggerWakesTheParkedStream) {
  constexpr std::size_t Kernel = 2 * SpeakerSynth::KernelHalfWidth;
  const auto period = static_cast<std::size_t>(SpeakerSynth::frames_until(P));
  struct Case {
    const char* name;
    void (*trigger)(SoundClock&, Tune&);
    bool sounds;
    std::size_t sound_after, sound_by;  // the first sound after the park, in samples
  };
  for (const Case c : {
           Case{"speaker on", [](SoundClock&k, Tune&) { k.change(SpeakerChange::Kind::on, 1193); },
                true, 0, Kernel},
           Case{"bell", [](SoundClock&k, Tune&) { k.change(SpeakerChange::Kind::bell); }, true, 0,
                Kernel},
           Case{"tone clock", [](SoundClock&k, Tune&t) { k.start_tone_clock(&t); }, true,
                period - Kernel / 2, period + Kernel},
           Case{"wake_at", [](SoundClock&k, Tune&) { k.wake_at(k.now() + 3 * P); }, false, 0, 0},
           Case{"stop", [](SoundClock&k, Tune&) { k.stop(); }, false, 0, 0},
       }) {
    SCOPED_TRACE(c.name);
    const bool stopping = std::string_view(c.name) == "stop";
    Tune tune;
    Streamed s;
    ASSERT_TRUE(eventually([&] { return s.clock.parked(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const std::uint64_t returned = s.device->returned();
    // The parked block and a few more, and no more: the stream cannot park again meanwhile.
    s.device->allow(returned + 5);
    const Reading before = read(s.clock);
    std::atomic<bool> done{false};
    std::chrono::steady_clock::time_point returned_at;
    std::thread trigger([&] {
      c.trigger(s.clock, tune);
      returned_at = std::chrono::steady_clock::now();
      done.store(true);
    });
    if (!eventually([&] { return done.load(); })) {
      ADD_FAILURE() << "the call hangs on the parked callback";
      std::abort();
    }
    trigger.join();
    const Reading after = read(s.clock);
    EXPECT_FALSE(s.clock.parked());
    EXPECT_GE(after.at, before.at) << "never back";
    // The stream goes on from the machine time of the call, to the next whole sample: no jump.
    const MachineTime latest =
        before.at + floor_machine_time(returned_at - before.before) + stream_time(1) + Rounding;
    if (stopping) {
      EXPECT_LE(after.at, latest) << "where the stream stopped";
      EXPECT_GT(s.device->returned(), returned) << "the parked fill returned";
      EXPECT_EQ(s.device->entered(), s.device->returned()) << "and none is left running";
      continue;
    }
    ASSERT_TRUE(eventually([&] { return s.device->returned() == returned + 5; }));
    const AfterPark a = after_the_park(s.device->pulled());
    ASSERT_GE(a.start, 0);
    EXPECT_GE(stream_time(a.start), before.at);
    EXPECT_LE(stream_time(a.start), latest);
    if (c.sounds) {
      EXPECT_GE(first_sound(a.samples), c.sound_after);
      EXPECT_LE(first_sound(a.samples), c.sound_by);
    } else {
      EXPECT_EQ(first_sound(a.samples), a.samples.size());
      EXPECT_GT(s.time_advances.load(), 0) << "the asked time came";
    }
    s.clock.stop();
  }
}

// Across many parks and wakes machine time, read all the while from another thread, never goes
// back, and a tone started after a park is sample for sample the tone rendered whole from the
// ticks' stamps, as the stream without parks makes it.
TEST(SoundClock, ParkingKeepsTimeMonotonicAndTonesExact) {
  Streamed s;
  std::atomic<bool> quit{false};
  std::atomic<int> backwards{0};
  std::thread reader([&] {
    MachineTime last{};
    while (!quit.load()) {
      const MachineTime t = s.clock.now();
      if (t < last) ++backwards;
      last = t;
    }
  });
  for (int round = 0; round < 10; ++round) {
    ASSERT_TRUE(eventually([&] { return s.clock.parked(); }));
    std::this_thread::sleep_for(std::chrono::microseconds(300 + 170 * round));
    s.clock.change(SpeakerChange::Kind::bell);
  }
  ASSERT_TRUE(eventually([&] { return s.clock.parked(); }));
  quit.store(true);
  reader.join();
  EXPECT_EQ(backwards.load(), 0);

  Streamed t;
  ASSERT_TRUE(eventually([&] { return t.clock.parked(); }));
  std::this_thread::sleep_for(std::chrono::microseconds(1234));  // an odd skip
  Tune tune;
  t.clock.start_tone_clock(&tune);
  ASSERT_TRUE(eventually([&] { return tune.ticks.load() == tune.last; }));
  ASSERT_TRUE(eventually([&] { return t.clock.parked(); }));  // rung out and parked again
  const AfterPark a = after_the_park(t.device->pulled());
  ASSERT_GE(a.start, 0);
  const MachineTime t0 = stream_time(a.start);  // where the tone clock started
  const std::vector<SpeakerChange> changes = {{t0 + P, SpeakerChange::Kind::on, tune.divisor},
                                              {t0 + tune.last * P, SpeakerChange::Kind::off, 0}};
  const std::vector<std::int16_t> whole =
      render_speaker(changes, stream_time(a.start + static_cast<std::int64_t>(a.samples.size())));
  ASSERT_EQ(whole.size(), static_cast<std::size_t>(a.start) + a.samples.size());
  int differing = 0;
  for (std::size_t i = 0; i < a.samples.size(); ++i)
    differing += whole[static_cast<std::size_t>(a.start) + i] != a.samples[i];
  EXPECT_EQ(differing, 0);
  EXPECT_LT(first_sound(a.samples), a.samples.size());
}

// Without a sound card a timer thread ticks at the period's deadlines.
TEST(SoundClock, WithoutASoundCardATimerTicks) {
  struct Case {
    const char* name;
    bool device_refuses;
    const char* note;
  };
  for (const Case c :
       {Case{"muted", false, ""}, Case{"refused", true, "no sound: the fake says no"}}) {
    SCOPED_TRACE(c.name);
    FakeDevice::State device;
    device.refuse = c.device_refuses;
    SoundClock clock(c.device_refuses ? std::make_unique<FakeDevice>(device) : nullptr,
                     [](bool) {});
    EXPECT_EQ(clock.start(), c.note);
    EXPECT_FALSE(clock.has_sound());

    struct Counted final : ToneClockListener {
      std::mutex mutex;
      std::condition_variable cv;
      int ticks = 0;
      ToneTick on_tone_tick() override {
        std::lock_guard lock(mutex);
        ++ticks;
        cv.notify_all();
        return ToneTick{.stop_clock = ticks == 3};
      }
    } counted;
    clock.start_tone_clock(&counted);
    {
      std::unique_lock lock(counted.mutex);
      ASSERT_TRUE(
          counted.cv.wait_for(lock, std::chrono::seconds(30), [&] { return counted.ticks == 3; }));
    }
    clock.stop_tone_clock();
    std::lock_guard lock(counted.mutex);
    EXPECT_EQ(counted.ticks, 3);
    EXPECT_GE(clock.now(), 3 * P);
  }
}

}  // namespace
}  // namespace vl

namespace vl {
namespace {

// A paced stream (a replay): each block played covers `speed` blocks of machine time, ticks
// included, with the tone's own samples picked from them; held, machine time stands still, no
// tick runs and the stream is silent; let go, it goes on from there.
TEST(SoundClock, APacedStreamRunsMachineTimeAtItsSpeedAndStandsStillWhileHeld) {
  for (const int speed : {1, 2, 4}) {
    SCOPED_TRACE(speed);
    FakeDevice::State device;
    SoundClock clock(std::make_unique<FakeDevice>(device), [](bool) {});
    clock.set_pace(speed);
    ASSERT_EQ(clock.start(), "");
    Tune tune;
    tune.last = 1000;
    clock.start_tone_clock(&tune);
    for (int i = 0; i < 4; ++i) FakeDevice::pull(device, Block);
    const MachineTime reached = stream_time(4 * speed * static_cast<std::int64_t>(Block));
    EXPECT_EQ(clock.now(), reached);
    const int ticks = tune.ticks;
    // A tick runs a little ahead of its samples (the synth looks past what it renders).
    EXPECT_GE(ticks, static_cast<int>(reached / P));
    EXPECT_LE(ticks, static_cast<int>(reached / P) + 1);
    EXPECT_TRUE(std::any_of(device.samples.begin(), device.samples.end(),
                            [](std::int16_t v) { return v != 0; }));

    clock.hold(true);
    EXPECT_TRUE(clock.held());
    const std::size_t before = device.samples.size();
    for (int i = 0; i < 4; ++i) FakeDevice::pull(device, Block);
    EXPECT_EQ(clock.now(), reached);
    EXPECT_EQ(tune.ticks, ticks);
    EXPECT_TRUE(std::all_of(device.samples.begin() + static_cast<std::ptrdiff_t>(before),
                            device.samples.end(), [](std::int16_t v) { return v == 0; }));

    clock.hold(false);
    FakeDevice::pull(device, Block);
    EXPECT_EQ(clock.now(), stream_time(5 * speed * static_cast<std::int64_t>(Block)));
    clock.stop_tone_clock();
  }
}

}  // namespace
}  // namespace vl
