// The window's sound latency: from the game's call that makes a speaker change (start_tone_clock,
// whose first tick switches the speaker one tone period later) to the end of the audio callback
// whose block carries the change's first sample, on the window's own sound clock and SDL's audio
// driver (SDL_AUDIODRIVER; unset, the disk driver into /dev/null). The callback's end is when
// machine time, the stream's position, passes the change. Two kinds of change: while the sound
// streams (15 to 45 ms apart), and the first change after the stream has parked in silence.
// Also the spacing of the callbacks while streaming, whose worst gap is what a sound card's
// buffer must cover so as not to run dry.
//   valounari-sound-latency [CHANGES] [BUSY_THREADS] [PARKED_CHANGES]
// BUSY_THREADS spinning threads load the machine meanwhile.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "machines/window/core/sound_clock.h"
#include "machines/window/sdl/sdl_audio_device.h"
#include "platform/machine.h"
#include "platform/speaker_synth.h"

namespace {

using Steady = std::chrono::steady_clock;
using Millis = std::chrono::duration<double, std::milli>;

// Switches the speaker on and off by turns, one tick per start.
class Toggle final : public vl::ToneClockListener {
 public:
  vl::ToneTick on_tone_tick() override {
    on_ = !on_;
    vl::ToneTick tick;
    tick.speaker = on_ ? vl::ToneTick::Speaker::on : vl::ToneTick::Speaker::off;
    tick.divisor = 1'193;
    tick.stop_clock = true;
    return tick;
  }

 private:
  bool on_ = false;
};

// A callback's end: the stream's position then, and when.
struct Exit {
  std::int64_t start = 0;  // frames
  std::int64_t end = 0;
  Steady::time_point wall{};
};

// The sound card, with every callback's end written down (by the audio thread; read once the
// clock has stopped, or up to a count published with release).
class StampedDevice final : public vl::AudioDevice {
 public:
  StampedDevice(std::unique_ptr<vl::AudioDevice> device, const vl::SoundClock* const& clock)
      : device_(std::move(device)), clock_(clock), exits_(1 << 20) {}
  bool start(Fill fill, std::string* error) override {
    return device_->start(
        [this, fill = std::move(fill)](std::int16_t* out, std::size_t frames) {
          fill(out, frames);
          const std::size_t i = count_.load(std::memory_order_relaxed);
          if (i == exits_.size()) return;
          // After the fill and before the next one the stream's time stands still.
          const std::int64_t end = vl::SpeakerSynth::frames_until(clock_->now());
          exits_[i] = {end - static_cast<std::int64_t>(frames), end, Steady::now()};
          count_.store(i + 1, std::memory_order_release);
        },
        error);
  }
  void stop() override { device_->stop(); }
  std::size_t count() const { return count_.load(std::memory_order_acquire); }
  const Exit& exit(std::size_t i) const { return exits_[i]; }

 private:
  std::unique_ptr<vl::AudioDevice> device_;
  const vl::SoundClock* const& clock_;
  std::vector<Exit> exits_;
  std::atomic<std::size_t> count_{0};
};

void print_summary(const char* what, std::vector<double> ms) {
  if (ms.empty()) {
    std::printf("%s: none\n", what);
    return;
  }
  std::sort(ms.begin(), ms.end());
  double sum = 0.0;
  for (double v : ms) sum += v;
  const std::size_t n = ms.size();
  std::printf("%s over %zu: min %.2f ms, median %.2f ms, mean %.2f ms, 99th %.2f ms, max %.2f ms\n",
              what, n, ms.front(), ms[n / 2], sum / static_cast<double>(n), ms[n * 99 / 100],
              ms.back());
}

bool wait_parked(const vl::SoundClock& clock) {
  const Steady::time_point until = Steady::now() + std::chrono::seconds(10);
  while (!clock.parked()) {
    if (Steady::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int changes = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
  const int busy = argc > 2 ? std::max(0, std::atoi(argv[2])) : 0;
  const int parked_changes = argc > 3 ? std::max(0, std::atoi(argv[3])) : 20;
  setenv("SDL_AUDIODRIVER", "disk", 0);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 0);

  const vl::SoundClock* clock_seen = nullptr;
  auto owned = std::make_unique<StampedDevice>(vl::make_sdl_audio_device(), clock_seen);
  StampedDevice& device = *owned;
  vl::SoundClock clock(std::move(owned), [](bool) {});
  clock_seen = &clock;
  if (SDL_Init(0) != 0) return 1;
  const std::string note = clock.start();
  if (!clock.has_sound()) {
    std::fprintf(stderr, "valounari-sound-latency: %s\n", note.c_str());
    return 1;
  }

  const char* driver = SDL_GetCurrentAudioDriver();
  const std::string driver_name = driver != nullptr ? driver : "?";

  std::atomic<bool> done{false};
  std::vector<std::thread> load;
  for (int i = 0; i < busy; ++i) {
    load.emplace_back([&done] {
      volatile std::uint64_t x = 0;
      while (!done.load(std::memory_order_relaxed)) x = x + 1;
    });
  }

  // While streaming: where the tick will switch, read after the call (if a block ended during
  // the call the tick may be a block earlier, and the latency comes out a block longer, never
  // shorter).
  Toggle toggle;
  struct Made {
    vl::MachineTime at{};
    Steady::time_point wall{};
  };
  std::vector<Made> made;
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> gap_us(15'000, 45'000);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the device settles
  for (int i = 0; i < changes; ++i) {
    std::this_thread::sleep_for(std::chrono::microseconds(gap_us(random)));
    const Steady::time_point wall = Steady::now();
    clock.start_tone_clock(&toggle);
    made.push_back({clock.now() + vl::TonePeriod, wall});
  }
  if (changes % 2 == 1) {  // the speaker is on: off, so that the stream can park
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    clock.start_tone_clock(&toggle);
  }

  // After a park: the stream stands still until the call, so the first callback to end after
  // it carries the change (its block starts at the call's machine time, the tick is one period
  // into it).
  std::vector<double> after_park;
  int not_parked = 0;
  for (int i = 0; i < parked_changes; ++i) {
    if (!wait_parked(clock)) {
      ++not_parked;
      break;
    }
    const std::size_t before = device.count();
    const Steady::time_point wall = Steady::now();
    clock.start_tone_clock(&toggle);  // on
    while (device.count() == before) std::this_thread::sleep_for(std::chrono::microseconds(20));
    after_park.push_back(Millis(device.exit(before).wall - wall).count());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    clock.start_tone_clock(&toggle);  // off, and a second of silence to the next park
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  clock.stop();
  done.store(true);
  for (std::thread& t : load) t.join();
  SDL_Quit();

  const std::size_t n = device.count();
  std::vector<double> latency;
  std::size_t next = 0;
  for (const Made& change : made) {
    while (next < n && vl::stream_time(device.exit(next).end) <= change.at) ++next;
    if (next == n) break;
    latency.push_back(Millis(device.exit(next).wall - change.wall).count());
  }
  // Gaps while streaming: a block that starts past the one before ends a park.
  std::vector<double> gaps;
  int parks = 0;
  for (std::size_t i = 1; i < n; ++i) {
    if (device.exit(i).start != device.exit(i - 1).end) {
      ++parks;
      continue;
    }
    gaps.push_back(Millis(device.exit(i).wall - device.exit(i - 1).wall).count());
  }
  if (latency.empty() || gaps.empty()) return 1;
  std::printf("driver %s, %d busy threads, %d parks\n", driver_name.c_str(), busy, parks);
  print_summary("streaming: change to its first sample leaving the callback", latency);
  print_summary("after a park: change to its first sample leaving the callback", after_park);
  print_summary("time between callbacks while streaming", gaps);
  if (not_parked > 0) std::printf("the stream did not park within 10 s\n");
  return not_parked > 0 ? 1 : 0;
}
