// The window's sound latency: from the game's call that makes a speaker change (start_tone_clock,
// whose first tick switches the speaker one tone period later) to the end of the audio callback
// whose block carries the change's first sample, on the window's own sound clock and SDL's audio
// driver (SDL_AUDIODRIVER; unset, the disk driver into /dev/null). The callback's end is when
// machine time, the stream's position, passes the change. Also the spacing of the callbacks,
// whose worst gap is what a sound card's buffer must cover so as not to run dry.
//   valounari-sound-latency [CHANGES] [BUSY_THREADS]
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

#include "platform/machine.h"
#include "platform/sdl/sdl_audio_device.h"
#include "platform/sdl/sound_clock.h"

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

struct Stamp {
  vl::MachineTime at{};
  Steady::time_point wall{};
};

void print_summary(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  double sum = 0.0;
  for (double v : ms) sum += v;
  const std::size_t n = ms.size();
  std::printf("%s over %zu: min %.2f ms, median %.2f ms, mean %.2f ms, 99th %.2f ms, max %.2f ms\n",
              what, n, ms.front(), ms[n / 2], sum / static_cast<double>(n), ms[n * 99 / 100],
              ms.back());
}

}  // namespace

int main(int argc, char** argv) {
  const int changes = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
  const int busy = argc > 2 ? std::max(0, std::atoi(argv[2])) : 0;
  setenv("SDL_AUDIODRIVER", "disk", 0);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 0);

  // Written by the audio thread, read after the clock has stopped.
  std::vector<Stamp> exits(1 << 20);
  std::atomic<std::size_t> exit_count{0};
  vl::SoundClock* clock_seen = nullptr;
  vl::SoundClock clock(vl::make_sdl_audio_device(), [&](bool ticked) {
    if (ticked) return;
    const std::size_t i = exit_count.load(std::memory_order_relaxed);
    if (i == exits.size()) return;
    exits[i] = {clock_seen->now(), Steady::now()};
    exit_count.store(i + 1, std::memory_order_release);
  });
  clock_seen = &clock;
  if (SDL_Init(0) != 0) return 1;
  clock.wake_at(vl::MachineTime{});  // the advance hook at the end of every callback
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

  Toggle toggle;
  std::vector<Stamp> made;
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> gap_us(15'000, 45'000);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the device settles
  for (int i = 0; i < changes; ++i) {
    std::this_thread::sleep_for(std::chrono::microseconds(gap_us(random)));
    const Steady::time_point wall = Steady::now();
    const vl::MachineTime at = clock.now() + vl::TonePeriod;  // where the tick will switch
    clock.start_tone_clock(&toggle);
    made.push_back({at, wall});
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  clock.stop();
  done.store(true);
  for (std::thread& t : load) t.join();
  SDL_Quit();

  const std::size_t n = exit_count.load(std::memory_order_acquire);
  std::vector<double> latency;
  std::size_t next = 0;
  for (const Stamp& change : made) {
    while (next < n && exits[next].at <= change.at) ++next;
    if (next == n) break;
    latency.push_back(Millis(exits[next].wall - change.wall).count());
  }
  std::vector<double> gaps;
  for (std::size_t i = 1; i < n; ++i)
    gaps.push_back(Millis(exits[i].wall - exits[i - 1].wall).count());
  if (latency.empty() || gaps.empty()) return 1;
  std::printf("driver %s, %d busy threads\n", driver_name.c_str(), busy);
  print_summary("change to its first sample leaving the callback", latency);
  print_summary("time between callbacks", gaps);
  return 0;
}
