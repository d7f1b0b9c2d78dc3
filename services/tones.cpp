// The tone queue and its clock. The engine has no thread or timer of its own: the machine's
// tone clock calls on_tone_tick() once per period while the engine is on, and the speaker is
// switched through the machine, which stamps every change with its machine time.
//
// Threads: on the window the tick runs on the machine's audio or timer thread, beside the game.
// Everything the tick touches is changed only under tick_lock_ ("the tick held off"); the wait
// rule reads waiting and left without the lock, hence the atomics. The tick may call
// machine_.stop_tone_clock() from inside a tick, and the game thread may call it while a tick
// is blocked on tick_lock_: the machine must allow both (it must not wait in stop_tone_clock()
// for a tick in progress to return). A tick that was already on its way when the engine was
// stopped finds the engine off and does nothing.
#include "services/tones.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace vl {

namespace {

constexpr int MaxCount = 65'535;  // the 16-bit counts and fields
constexpr std::uint16_t InaudibleDivisor = 18;
constexpr int LowestFrequency = 37;
constexpr int HighestFrequency = 32'767;

// Nearest integer, ties to even, whatever the floating-point rounding mode is.
double round_half_even(double x) {
  double r = std::floor(x);
  const double rest = x - r;
  if (rest > 0.5 || (rest == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
  return r;
}

}  // namespace

Tones::Tones(Runtime& runtime, Machine& machine) : runtime_(runtime), machine_(machine) {
  runtime_.add_end_action(EndStage::sound, [this] { stop_sound(); });
}

void Tones::play_tone(int frequency, float duration) {
  // A negative duration and -0 alike: the sign bit decides.
  if (std::signbit(duration)) runtime_.raise_error(IllegalFunctionCall);

  // +0 and the tiniest positive values (upper half of the single-precision form all zero)
  // stop the sound without waiting.
  if ((std::bit_cast<std::uint32_t>(duration) >> 16) == 0) {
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

  // The wait rule: never more than one tone sounding and one waiting ahead of this one.
  while (waiting_.load(std::memory_order_acquire) >= 2 ||
         left_.load(std::memory_order_acquire) >= 2) {
    runtime_.break_check();
    runtime_.wait(WaitFor::tone);
  }
  for (;;) {
    {
      std::lock_guard lock(tick_lock_);
      if (count_ < QueueCapacity) break;
    }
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

  std::lock_guard lock(tick_lock_);
  queue_[static_cast<std::size_t>((head_ + count_) % QueueCapacity)] =
      Tone{divisor, static_cast<std::uint16_t>(length)};
  ++count_;
  waiting_.fetch_add(1, std::memory_order_acq_rel);
  if (!engine_on_.load(std::memory_order_relaxed)) {
    // The first tick, one period from now, starts the tone and switches the speaker on.
    engine_on_.store(true, std::memory_order_release);
    machine_.start_tone_clock(this);
  }
}

void Tones::stop_sound() {
  std::lock_guard lock(tick_lock_);
  stop_under_lock();
}

void Tones::stop_under_lock() {
  head_ = 0;
  count_ = 0;
  waiting_.store(0, std::memory_order_release);
  left_.store(0, std::memory_order_release);
  if (speaker_sounding_) {
    machine_.speaker_off();
    speaker_sounding_ = false;
  }
  if (engine_on_.load(std::memory_order_relaxed)) {
    machine_.stop_tone_clock();
    engine_on_.store(false, std::memory_order_release);
  }
}

void Tones::on_tone_tick() {
  std::lock_guard lock(tick_lock_);
  if (!engine_on_.load(std::memory_order_relaxed)) return;

  int left = left_.load(std::memory_order_relaxed);
  if (left > 0) {
    --left;
    left_.store(left, std::memory_order_release);
    if (left > 0) return;
  }

  if (count_ == 0) {
    stop_under_lock();  // the last tone has sounded: the engine goes off
    return;
  }

  // The next tone follows in this same tick, without a gap.
  const Tone tone = queue_[static_cast<std::size_t>(head_)];
  head_ = (head_ + 1) % QueueCapacity;
  --count_;
  waiting_.fetch_sub(1, std::memory_order_acq_rel);
  left_.store(tone.length, std::memory_order_release);
  machine_.speaker_on(tone.divisor);
  speaker_sounding_ = true;
}

}  // namespace vl
