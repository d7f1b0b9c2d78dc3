// The tone engine on the window's sound clock, with the sound card pulling on a thread of its
// own: the tick and the game meet as they do in the window (and ThreadSanitizer watches them).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "machines/window/core/sound_clock.h"
#include "machines/window/core/wake_counter.h"
#include "services/runtime.h"
#include "services/tones.h"

namespace vl {
namespace {

constexpr std::size_t Block = 512;

// A sound card whose thread pulls a block every 100 us: machine time runs about a hundred
// times faster than real time. It keeps the last blocks it pulled.
class FastDevice final : public AudioDevice {
 public:
  ~FastDevice() override { stop(); }
  bool start(Fill fill, std::string*) override {
    fill_ = std::move(fill);
    thread_ = std::thread([this] {
      std::vector<std::int16_t> block(Block);
      while (!quit_.load()) {
        fill_(block.data(), block.size());
        {
          std::lock_guard lock(mutex_);
          last_ = block;
          ++blocks_;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
    });
    return true;
  }
  void stop() override {
    quit_.store(true);
    if (thread_.joinable()) thread_.join();
  }
  // The samples of a block that starts well after this call: a change made before it has been
  // handed to the synth by the next fill at the latest, and its edge has rung out a block later.
  std::vector<std::int16_t> later_block() {
    std::uint64_t seen = 0;
    {
      std::lock_guard lock(mutex_);
      seen = blocks_;
    }
    for (;;) {
      std::this_thread::sleep_for(std::chrono::microseconds(50));
      std::lock_guard lock(mutex_);
      if (blocks_ > seen + 3) return last_;
    }
  }

 private:
  Fill fill_;
  std::thread thread_;
  std::atomic<bool> quit_{false};
  std::mutex mutex_;
  std::vector<std::int16_t> last_;
  std::uint64_t blocks_ = 0;
};

// The window machine's time and sound without its window: the sound clock and the wake counter.
class ClockMachine final : public Machine {
 public:
  explicit ClockMachine(std::unique_ptr<FastDevice> device)
      : device_(device.get()), clock_(std::move(device), [this](bool ticked) {
          ticked ? wake_.count_tick() : wake_.time_moved();
        }) {
    clock_.start();
  }
  ~ClockMachine() override { clock_.stop(); }
  FastDevice& device() { return *device_; }

  MachineTime now() const override { return clock_.now(); }
  void wait(WaitFor why) override {
    if (waits_for_key(why)) throw MachineClosed{};  // no keyboard here
    wake_.wait_event(true, std::nullopt);           // no cap: the ticks must wake it
  }
  void delay(MachineTime) override { throw MachineClosed{}; }
  bool enter_display() override { return false; }
  void present(const Frame&) override {}
  void restore_display() override {}
  void set_input_handler(InputHandler*) override {}
  KeyQueue& key_queue() override { return queue_; }
  void speaker_off() override { clock_.change(SpeakerChange::Kind::off); }
  void start_tone_clock(ToneClockListener* listener) override { clock_.start_tone_clock(listener); }
  void stop_tone_clock() override { clock_.stop_tone_clock(); }
  void console_write(std::string_view) override {}
  bool console_redirected() const override { return true; }
  void bell() override {}
  void printer_write(std::string_view) override {}
  std::optional<std::string> environment(const char*) const override { return std::nullopt; }
  void show_program_state(bool, bool) override {}

 private:
  FastDevice* device_;
  WakeCounter wake_;
  SoundClock clock_;
  KeyQueue queue_;
};

bool silent(const std::vector<std::int16_t>& block) {
  for (std::int16_t v : block)
    if (v != 0) return false;
  return true;
}

// Clicks in a row: each call waits on the ticks alone (no wait cap), and once the last click
// has sounded the engine is off, the clock stopped and the speaker silent.
TEST(TonesOnTheSoundClock, ClicksInARowSoundOutAndFallSilent) {
  ClockMachine machine(std::make_unique<FastDevice>());
  Runtime runtime(machine);
  Tones tones(runtime, machine);
  for (int i = 1; i <= 20; ++i) {
    tones.play_tone(37, 1);
    // Call i returns once click i - 1 waits and click i - 2 has one period left, (i - 2) * 33
    // periods in (later if the game came too late and the clicks ran out: the clock starts
    // again from where the stream is); now() is the start of the block being rendered, up to a
    // block (about 7 periods) before that. A call that saw a tick half done would return a
    // click early.
    if (i >= 3) {
      EXPECT_GE(machine.now(), (i - 2) * 33 * TonePeriod - 8 * TonePeriod)
          << "call " << i << " did not wait for the click before";
    }
  }
  while (tones.engine_on()) machine.wait(WaitFor::tone);
  EXPECT_EQ(tones.waiting(), 0);
  EXPECT_EQ(tones.left(), 0);
  EXPECT_TRUE(silent(machine.device().later_block()));
}

// The sound stopped at any moment, while ticks run: the speaker always ends off, never left on
// by a tick that switched it just as the game stopped the engine.
TEST(TonesOnTheSoundClock, StopAtAnyMomentLeavesTheSpeakerOff) {
  ClockMachine machine(std::make_unique<FastDevice>());
  Runtime runtime(machine);
  Tones tones(runtime, machine);
  int sounding_after_stop = 0;
  for (int round = 0; round < 50; ++round) {
    tones.play_tone(440, 0.1f);  // 3 periods
    tones.play_tone(880, 0.1f);
    tones.play_tone(660, 0.1f);  // waits for the ticks
    std::this_thread::sleep_for(std::chrono::microseconds(round * 7 % 60));
    tones.play_tone(440, 0.0f);  // duration 0: the sound stops at once
    EXPECT_FALSE(tones.engine_on());
    if (!silent(machine.device().later_block())) ++sounding_after_stop;
  }
  EXPECT_EQ(sounding_after_stop, 0);
}

}  // namespace
}  // namespace vl
