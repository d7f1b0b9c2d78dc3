// The tone queue and its clock. The engine has no thread or timer of its own: the machine's
// tone clock calls on_tone_tick() once per period while the engine is on, and the tick returns
// the speaker change it wants; the machine stamps it with the tick's time and applies it.
//
// Threads: on the window the tick runs on the machine's audio or timer thread, beside the game.
// Everything the tick touches is changed only under tick_lock_ ("the tick held off"), but for
// the count of periods left, which only the tick changes; the wait rule reads waiting and left
// without the lock, hence the atomics. The machine's tone clock is
// started and stopped with tick_lock_ released, since stopping waits for a tick in progress.
#include "services/tones.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "services/round_half_even.h"

namespace vl {

namespace {

constexpr int MaxCount = 65'535;  // the 16-bit counts and fields
constexpr std::uint16_t InaudibleDivisor = 18;
constexpr int LowestFrequency = 37;
constexpr int HighestFrequency = 32'767;

}  // namespace

Tones::Tones(Runtime& runtime, Machine& machine) : runtime_(runtime), machine_(machine) {
  runtime_.add_end_action(EndStage::sound, [this] { stop_sound(); });
}

Tones::~Tones() {
  machine_.stop_tone_clock();
}

void Tones::play_tone(int frequency, float duration) {
  // A negative duration and -0 alike: the sign bit decides.
  if (std::signbit(duration)) runtime_.raise_error(IllegalFunctionCall);

  // +0 and the tiniest positive values (upper half of the single-precision form all zero)
  // stop the sound without waiting.
  std::uint32_t bits = 0;
  static_assert(sizeof bits == sizeof duration);
  std::memcpy(&bits, &duration, sizeof bits);
  if ((bits >> 16) == 0) {
    stop_sound();
    return;
  }

  const double d = duration;
  if (std::isnan(d) || d >= 2147483648.0) runtime_.raise_error(Overflow);
  if (round_half_even(d) > MaxCount) runtime_.raise_error(IllegalFunctionCall);

  // 22 periods per unit; the product is exact in double precision.
  const double units = round_half_even(22.0 * d);
  const int u = units > MaxCount ? MaxCount : static_cast<int>(units);
  if (u == 0) return;

  // The wait rule: never more than one tone sounding and one waiting ahead of this one. So the
  // queue never holds more than two tones, and it cannot be full after this wait.
  while (waiting_.load(std::memory_order_acquire) >= 2 ||
         left_.load(std::memory_order_acquire) >= 2) {
    // Back from a hold, the tones ahead may have sounded out: look again before waiting.
    if (runtime_.break_check()) continue;
    runtime_.wait(WaitFor::tone);
  }

  // The frequency is looked at only after the wait.
  std::uint16_t divisor = 0;
  if (frequency == 0) {
    divisor = InaudibleDivisor;
  } else if (frequency >= LowestFrequency && frequency <= HighestFrequency) {
    divisor = static_cast<std::uint16_t>(TimerClockHz / frequency);
  } else {
    runtime_.raise_error(IllegalFunctionCall);
  }

  const int length = u + u / 2 > MaxCount ? MaxCount : u + u / 2;

  bool start_clock = false;
  {
    std::lock_guard lock(tick_lock_);
    const int count = waiting_.load(std::memory_order_relaxed);
    queue_[static_cast<std::size_t>((head_ + count) % QueueCapacity)] =
        Tone{divisor, static_cast<std::uint16_t>(length)};
    waiting_.store(count + 1, std::memory_order_release);
    if (!engine_on_.load(std::memory_order_relaxed)) {
      engine_on_.store(true, std::memory_order_release);
      start_clock = true;
    }
  }
  // The first tick, one period from now, starts the tone and switches the speaker on.
  if (start_clock) machine_.start_tone_clock(this);
}

void Tones::stop_sound() {
  // No tick runs once this returns, so none can switch the speaker on after it goes off below.
  machine_.stop_tone_clock();
  std::lock_guard lock(tick_lock_);
  head_ = 0;
  waiting_.store(0, std::memory_order_release);
  left_.store(0, std::memory_order_release);
  engine_on_.store(false, std::memory_order_release);
  if (speaker_sounding_) {
    machine_.speaker_off();
    speaker_sounding_ = false;
  }
}

ToneClockListener::Run Tones::on_tone_ticks(int most) {
  // The quiet ticks of the sounding tone only count it down to two periods left: they go by
  // as one step, without the lock, as each would (see on_tone_tick).
  int quiet = 0;
  if (engine_on_.load(std::memory_order_acquire)) {
    const int left = left_.load(std::memory_order_relaxed);
    quiet = std::clamp(left - 2, 0, most);
    if (quiet > 0) left_.store(left - quiet, std::memory_order_release);
    if (quiet == most) return Run{.last = ToneTick{.quiet = true}, .ticks = quiet};
  }
  return Run{.last = on_tone_tick(), .ticks = quiet + 1};
}

ToneTick Tones::on_tone_tick() {
  // Most ticks only count down the sounding tone, and need no lock: left is written by the tick
  // alone (stop_sound clears it once no tick can run), and the engine, on while it sounds, goes
  // off only in a tick or once no tick can run.
  // Such a tick is quiet while the tone has two periods left after it: the wait rule and
  // engine_on() read the same as before.
  if (engine_on_.load(std::memory_order_acquire)) {
    const int left = left_.load(std::memory_order_relaxed);
    if (left > 1) {
      left_.store(left - 1, std::memory_order_release);
      return ToneTick{.quiet = left > 2};
    }
  }
  std::lock_guard lock(tick_lock_);
  if (!engine_on_.load(std::memory_order_relaxed)) return ToneTick{.stop_clock = true};

  const int left = left_.load(std::memory_order_relaxed);
  if (left > 1) {
    left_.store(left - 1, std::memory_order_release);
    return ToneTick{.quiet = left > 2};
  }

  const int count = waiting_.load(std::memory_order_relaxed);
  if (count == 0) {
    // The last tone has sounded: the engine goes off.
    left_.store(0, std::memory_order_release);
    engine_on_.store(false, std::memory_order_release);
    ToneTick tick{.stop_clock = true};
    if (std::exchange(speaker_sounding_, false)) tick.speaker = ToneTick::Speaker::off;
    return tick;
  }

  // The next tone follows in this same tick, without a gap. The wait rule reads waiting, then
  // left, while this runs: the tone's length goes in first, and left never shows the 0 between
  // the two tones, or a waiting call would see the queue shorter and the tone over, and go on
  // a tone early.
  const Tone tone = queue_[static_cast<std::size_t>(head_)];
  head_ = (head_ + 1) % QueueCapacity;
  left_.store(tone.length, std::memory_order_release);
  waiting_.store(count - 1, std::memory_order_release);
  speaker_sounding_ = true;
  return ToneTick{.speaker = ToneTick::Speaker::on, .divisor = tone.divisor};
}

}  // namespace vl
