#include "platform/sdl/sound_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/speaker_synth.h"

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
      std::this_thread::yield();  // a real card leaves the lock alone between blocks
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
