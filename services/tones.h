// Tones on the speaker: the tone queue, its clock's tick and play_tone's wait rule.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/machine.h"
#include "services/runtime.h"

namespace vl {

struct Tone {
  std::uint16_t divisor = 0;
  std::uint16_t length = 0;  // tone clock periods
};

class Tones final : public ToneClockListener {
 public:
  static constexpr int QueueCapacity = 38;

  // Registers the end action that stops the sound.
  Tones(Runtime& runtime, Machine& machine);
  // Takes the engine off the tone clock, so no tick can reach a destroyed engine.
  ~Tones();
  Tones(const Tones&) = delete;
  Tones& operator=(const Tones&) = delete;

  void play_tone(int frequency, float duration);
  // Cuts the sounding tone, empties the queue, speaker off, clock stopped.
  void stop_sound();

  bool engine_on() const { return engine_on_.load(std::memory_order_acquire); }
  int waiting() const { return waiting_.load(std::memory_order_acquire); }
  int left() const { return left_.load(std::memory_order_acquire); }

  // ToneClockListener: one period of the tone clock; a run of them, the quiet ones at once.
  ToneTick on_tone_tick() override;
  Run on_tone_ticks(int most) override;

 private:
  Runtime& runtime_;
  Machine& machine_;
  std::mutex tick_lock_;  // "the tick held off"
  std::array<Tone, QueueCapacity> queue_{};
  int head_ = 0;                 // under tick_lock_
  std::atomic<int> waiting_{0};  // the tones in the queue; changed under tick_lock_
  std::atomic<int> left_{0};
  std::atomic<bool> engine_on_{false};
  bool speaker_sounding_ = false;  // under tick_lock_: a tone has switched the speaker on
};

}  // namespace vl
