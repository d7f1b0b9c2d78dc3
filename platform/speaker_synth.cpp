#include "platform/speaker_synth.h"

#include <algorithm>
#include <array>

#include "platform/speaker_step.h"

namespace vl {

namespace {

// Sample position of a time in half-cycles: h * 48 000 / (2 * 1 193 180) = h * 1200 / 59 659.
constexpr std::int64_t SamplesPerUnit = 1'200;
constexpr std::int64_t UnitsPerSample = 59'659;
static_assert(SpeakerSynth::SampleRateHz * UnitsPerSample == 2 * TimerClockHz * SamplesPerUnit);

constexpr std::size_t ChunkFrames = 1'024;
constexpr int HalfWidth = SpeakerSynth::KernelHalfWidth;
constexpr std::size_t BufferSize = ChunkFrames + 2 * HalfWidth + 1;

// The band-limited step minus the ideal one, at x samples after the edge (|x| <= HalfWidth).
double step_remainder(const StepTable& table, double x) {
  const double pos = (x + HalfWidth) * StepsPerSample;
  const auto i = std::clamp(static_cast<int>(pos), 0, StepTableSize - 2);
  const double t = pos - i;
  const auto u = static_cast<std::size_t>(i);
  const double step = table[u] + (table[u + 1] - table[u]) * t;
  return step - (x >= 0.0 ? 1.0 : 0.0);
}

// The sum rounded half away from zero (std::round) and clamped to 16 bits. Clamped first, to
// a range it rounds the same in, the sum rounds exactly through a 32-bit integer, with no call
// into the maths library, which the program then need not load.
std::int16_t sample(std::int64_t level, double correction) {
  const double v = std::clamp(static_cast<double>(level) + correction, -40'000.0, 40'000.0);
  auto whole = static_cast<std::int32_t>(v);
  const double rest = v - whole;
  if (rest >= 0.5) {
    ++whole;
  } else if (rest <= -0.5) {
    --whole;
  }
  return static_cast<std::int16_t>(std::clamp(whole, -32'768, 32'767));
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

std::int64_t ceil_div(std::int64_t a, std::int64_t b) {
  return -floor_div(-a, b);
}

// Half a period in half-cycles is the divisor itself; the timer counts 0 as 65 536.
std::int64_t half_period(std::uint16_t divisor) {
  return divisor == 0 ? 65'536 : divisor;
}

// A square whose fundamental is at or above Nyquist has nothing left in band.
bool audible(std::uint16_t divisor) {
  return half_period(divisor) * 2 * SpeakerSynth::SampleRateHz > 2 * TimerClockHz;
}

}  // namespace

SpeakerSynth::SpeakerSynth() : steps_(BufferSize, 0), corrections_(BufferSize, 0.0) {
  speaker_.amplitude = Amplitude;
  bell_.amplitude = BellAmplitude;
  step_table();  // built here rather than in the first audio callback
}

std::int64_t SpeakerSynth::frames_until(MachineTime t) {
  // Split into whole seconds and the rest, as chrono's ceil<Samples> overflows after five years.
  const std::int64_t c = t.count();
  const std::int64_t seconds = c / TimerClockHz, rest = c % TimerClockHz;
  return seconds * SampleRateHz + ceil_div(rest * SampleRateHz, TimerClockHz);
}

MachineTime SpeakerSynth::committed_until() const {
  return MachineTime{ceil_div(generated_to_, 2)};
}

void SpeakerSynth::add_event(Voice& voice, Event event) {
  event.at = std::max(event.at, 2 * committed_until().count());
  if (!voice.events.empty()) event.at = std::max(event.at, voice.events.back().at);
  voice.events.push_back(event);
}

void SpeakerSynth::push(const SpeakerChange& change) {
  const HalfCycles at = 2 * change.at.count();
  switch (change.kind) {
    case SpeakerChange::Kind::on:
      add_event(speaker_, Event{at, true, change.divisor});
      break;
    case SpeakerChange::Kind::off:
      add_event(speaker_, Event{at, false, 0});
      break;
    case SpeakerChange::Kind::bell: {
      const HalfCycles start = std::max(at, 2 * committed_until().count());
      // A bell during a bell rings on from here, without a new start.
      if (!bell_.events.empty() && !bell_.events.back().on && bell_.events.back().at > start)
        bell_.events.pop_back();
      add_event(bell_, Event{start, true, BellDivisor});
      add_event(bell_, Event{start + 2 * BellLength.count(), false, 0});
      break;
    }
  }
}

void SpeakerSynth::add_step(HalfCycles at, std::int32_t delta) {
  if (delta == 0) return;
  const std::int64_t scaled = at * SamplesPerUnit;
  const std::int64_t whole = floor_div(scaled, UnitsPerSample);
  const std::int64_t rest = scaled - whole * UnitsPerSample;
  const double fraction = static_cast<double>(rest) / UnitsPerSample;

  // The ideal step: every sample at or after the edge.
  const std::int64_t first = rest == 0 ? whole : whole + 1;
  steps_[static_cast<std::size_t>(first - position_)] += delta;

  // Its band-limited remainder around the edge; before sample 0 there is nothing to correct.
  busy_until_ = std::max(busy_until_, whole + HalfWidth + 1);
  const StepTable& table = step_table();
  const std::int64_t from = std::max(whole - HalfWidth + 1, position_);
  for (std::int64_t n = from; n <= whole + HalfWidth; ++n) {
    const double x = static_cast<double>(n - whole) - fraction;
    corrections_[static_cast<std::size_t>(n - position_)] += delta * step_remainder(table, x);
  }
}

void SpeakerSynth::generate(Voice& voice, HalfCycles until) {
  for (;;) {
    const HalfCycles event_at = voice.events.empty() ? Never : voice.events.front().at;
    const HalfCycles edge_at = voice.sounding ? voice.next_edge : Never;
    if (std::min(event_at, edge_at) >= until) return;

    if (event_at <= edge_at) {
      const Event event = voice.events.front();
      voice.events.pop_front();
      if (event.on && voice.sounding && voice.divisor == event.divisor) continue;  // same wave
      if (event.on && audible(event.divisor)) {
        // A new tone starts high at its own time.
        add_step(event.at, voice.amplitude - voice.level);
        voice.level = voice.amplitude;
        voice.sounding = true;
        voice.divisor = event.divisor;
        voice.next_edge = event.at + half_period(event.divisor);
      } else {
        add_step(event.at, -voice.level);
        voice.level = 0;
        voice.sounding = false;
      }
    } else {
      add_step(edge_at, -2 * voice.level);
      voice.level = -voice.level;
      voice.next_edge += half_period(voice.divisor);
    }
  }
}

bool SpeakerSynth::resting() const {
  const auto quiet = [](const Voice& v) { return !v.sounding && v.events.empty(); };
  return quiet(speaker_) && quiet(bell_) && position_ >= busy_until_;
}

void SpeakerSynth::skip_to(std::int64_t frame) {
  if (frame <= position_) return;
  // The buffers hold only zeros and nothing is left to generate, so only the position and the
  // horizon a render would have reached move.
  position_ = frame;
  generated_to_ =
      std::max(generated_to_, ceil_div((position_ + HalfWidth) * UnitsPerSample, SamplesPerUnit));
}

void SpeakerSynth::render(std::int16_t* out, std::size_t frames) {
  while (frames > 0) {
    const std::size_t n = std::min(frames, ChunkFrames);
    // Every edge whose kernel reaches into these samples.
    const std::int64_t horizon = position_ + static_cast<std::int64_t>(n) + HalfWidth;
    const HalfCycles until = ceil_div(horizon * UnitsPerSample, SamplesPerUnit);
    generate(speaker_, until);
    generate(bell_, until);
    generated_to_ = std::max(generated_to_, until);

    // Past the last edge's kernel the buffers hold only zeros: the level stands still (silence
    // while the speaker is off), so that stretch is one value and nothing needs shifting.
    const auto extent = static_cast<std::size_t>(std::clamp<std::int64_t>(
        busy_until_ - position_, 0, static_cast<std::int64_t>(BufferSize)));
    const std::size_t varying = std::min(n, extent);
    for (std::size_t i = 0; i < varying; ++i) {
      level_ += steps_[i];
      out[i] = sample(level_, corrections_[i]);
    }
    std::fill(out + varying, out + n, sample(level_, 0.0));
    if (extent > 0) {
      const auto begin = static_cast<std::ptrdiff_t>(std::min(n, extent));
      const auto end = static_cast<std::ptrdiff_t>(extent);
      std::move(steps_.begin() + begin, steps_.begin() + end, steps_.begin());
      std::fill(steps_.begin() + (end - begin), steps_.begin() + end, 0);
      std::move(corrections_.begin() + begin, corrections_.begin() + end, corrections_.begin());
      std::fill(corrections_.begin() + (end - begin), corrections_.begin() + end, 0.0);
    }

    position_ += static_cast<std::int64_t>(n);
    out += n;
    frames -= n;
  }
}

}  // namespace vl
