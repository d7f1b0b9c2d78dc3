// The speaker as sound: turns speaker changes stamped with machine time into 48 kHz mono
// 16-bit samples. Used whole (the headless WAV) and streaming (the window's audio callback).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/machine.h"
#include "platform/speaker_change.h"

namespace vl {

// Method: the square wave is built from its edges. Each edge is a band-limited step (the
// integral of a Kaiser-windowed sinc, cut off below Nyquist) placed at its exact fractional
// sample position: the ideal step goes into an integer level (exact, so it never drifts) and
// the step's band-limited remainder, which is zero outside the kernel, is added around it
// (BLEP). Edge times are whole half-cycles of the timer clock counted from the tone's start and
// converted to sample positions with integer arithmetic from sample 0, so nothing is summed in
// floating point and the wave stays on the machine's clock for any length.
//
// The square is centred on 0 at +-Amplitude: silence is 0, switching on steps to +Amplitude and
// switching off steps back to 0, never more than the square's own edges. A tone whose
// fundamental lies at or above Nyquist (for instance divisor 18, about 66 kHz) has every
// harmonic out of band, so it renders as silence.
//
// Not thread-safe: the window guards push() and render() with one lock.
class SpeakerSynth {
 public:
  static constexpr int SampleRateHz = 48'000;
  using Samples = std::chrono::duration<std::int64_t, std::ratio<1, SampleRateHz>>;
  static constexpr std::int32_t Amplitude = 16'384;     // half of full scale: -6 dBFS
  static constexpr std::int32_t BellAmplitude = 8'192;  // so a bell over a tone cannot clip
  // The console bell: a short square beep near 800 Hz for 0.1 s, like a PC's own beep.
  static constexpr std::uint16_t BellDivisor = 1'491;  // 800.25 Hz
  static constexpr MachineTime BellLength{TimerClockHz / 10};
  static constexpr int KernelHalfWidth = 32;  // samples each side of an edge

  SpeakerSynth();

  // Changes come in time order. One stamped before committed_until() (it came too late for
  // samples already in the making) takes effect at committed_until() instead.
  void push(const SpeakerChange& change);
  // The next `frames` samples.
  void render(std::int16_t* out, std::size_t frames);

  std::int64_t frames_rendered() const { return position_; }
  // True when every sample from here on is silence until the next push(): no change waiting,
  // nothing sounding, and the last edge's kernel rung out.
  bool resting() const;
  // Only while resting(): moves on to sample `frame` (if ahead) without rendering the silence
  // in between; what follows renders as it would have had the silence been rendered.
  void skip_to(std::int64_t frame);
  // Changes from here on are rendered exactly; the synth looks this far ahead of the samples
  // it has rendered (KernelHalfWidth samples).
  MachineTime committed_until() const;

  // Samples from machine time 0 to `t` (rounded up).
  static std::int64_t frames_until(MachineTime t);

 private:
  // Machine time in half-cycles of the timer clock, so both edges of every divisor are whole.
  using HalfCycles = std::int64_t;
  static constexpr HalfCycles Never = INT64_MAX;

  struct Event {
    HalfCycles at = 0;
    bool on = false;
    std::uint16_t divisor = 0;
  };
  struct Voice {
    std::int32_t amplitude = 0;
    std::deque<Event> events;
    bool sounding = false;
    std::uint16_t divisor = 0;
    HalfCycles next_edge = Never;
    std::int32_t level = 0;  // after every edge generated so far
  };

  void add_event(Voice& voice, Event event);
  void generate(Voice& voice, HalfCycles until);
  void add_step(HalfCycles at, std::int32_t delta);

  Voice speaker_;
  Voice bell_;
  std::int64_t position_ = 0;    // samples rendered
  std::int64_t busy_until_ = 0;  // the buffers hold nothing but zeros from this sample on
  HalfCycles generated_to_ = 0;  // every edge before this is in the buffers
  std::int64_t level_ = 0;       // the ideal level at the last rendered sample
  // Indexed from position_: level steps (exact) and band-limited corrections.
  std::vector<std::int64_t> steps_;
  std::vector<double> corrections_;
};

}  // namespace vl
