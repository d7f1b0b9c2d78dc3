#include "platform/speaker_synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace vl {

namespace {

// Sample position of a time in half-cycles: h * 48 000 / (2 * 1 193 180) = h * 1200 / 59 659.
constexpr std::int64_t SamplesPerUnit = 1'200;
constexpr std::int64_t UnitsPerSample = 59'659;
static_assert(SpeakerSynth::SampleRateHz * UnitsPerSample == 2 * TimerClockHz * SamplesPerUnit);

constexpr std::size_t ChunkFrames = 1'024;
constexpr int HalfWidth = SpeakerSynth::KernelHalfWidth;
constexpr std::size_t BufferSize = ChunkFrames + 2 * HalfWidth + 1;

// The band-limited step, tabulated finely and read with linear interpolation.
constexpr double CutoffHz = 20'000.0;  // passband to about 18 kHz, stopband from about 22 kHz
constexpr double KaiserBeta = 9.0;     // about 90 dB of stopband attenuation
constexpr int StepsPerSample = 512;
constexpr int TableSize = 2 * HalfWidth * StepsPerSample + 1;
static_assert(CutoffHz < SpeakerSynth::SampleRateHz / 2.0);

double bessel_i0(double x) {
  double sum = 1.0;
  double term = 1.0;
  for (int k = 1; k < 64; ++k) {
    term *= (x / (2.0 * k)) * (x / (2.0 * k));
    sum += term;
    if (term < sum * 1e-17) break;
  }
  return sum;
}

struct StepTable {
  std::array<double, TableSize> value{};  // the step at x = -HalfWidth + i / StepsPerSample

  StepTable() {
    const double fc = CutoffHz / SpeakerSynth::SampleRateHz;
    auto impulse = [fc](double x) {
      const double r = x / HalfWidth;
      const double window =
          bessel_i0(KaiserBeta * std::sqrt(std::max(0.0, 1.0 - r * r))) / bessel_i0(KaiserBeta);
      const double y = 2.0 * fc * x;
      const double sinc = y == 0.0 ? 1.0 : std::sin(std::numbers::pi * y) / (std::numbers::pi * y);
      return 2.0 * fc * sinc * window;
    };
    double previous = impulse(-HalfWidth);
    double sum = 0.0;
    value[0] = 0.0;
    for (int i = 1; i < TableSize; ++i) {
      const double h = impulse(-HalfWidth + static_cast<double>(i) / StepsPerSample);
      sum += (previous + h) * 0.5 / StepsPerSample;
      previous = h;
      value[static_cast<std::size_t>(i)] = sum;
    }
    for (double& v : value) v /= sum;  // a whole step, exactly
  }

  // The band-limited step minus the ideal one, at x samples after the edge (|x| <= HalfWidth).
  double remainder(double x) const {
    const double pos = (x + HalfWidth) * StepsPerSample;
    const auto i = std::clamp(static_cast<int>(pos), 0, TableSize - 2);
    const double t = pos - i;
    const auto u = static_cast<std::size_t>(i);
    const double step = value[u] + (value[u + 1] - value[u]) * t;
    return step - (x >= 0.0 ? 1.0 : 0.0);
  }
};

const StepTable& step_table() {
  static const StepTable table;
  return table;
}

std::int16_t sample(std::int64_t level, double correction) {
  const double v = std::round(static_cast<double>(level) + correction);
  return static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0));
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
    corrections_[static_cast<std::size_t>(n - position_)] += delta * table.remainder(x);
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
