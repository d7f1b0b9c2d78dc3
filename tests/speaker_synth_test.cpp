#include "platform/speaker_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "machines/headless/sound_outputs.h"
#include "platform/speaker_step.h"
#include "tests/support/render_speaker.h"

namespace vl {
namespace {

using Kind = SpeakerChange::Kind;
using Samples = std::vector<std::int16_t>;

constexpr double Rate = SpeakerSynth::SampleRateHz;
constexpr double A = SpeakerSynth::Amplitude;
constexpr MachineTime P = TonePeriod;
constexpr MachineTime Second{TimerClockHz};

SpeakerChange on(MachineTime at, std::uint16_t divisor) {
  return {at, Kind::on, divisor};
}
SpeakerChange off(MachineTime at) {
  return {at, Kind::off, 0};
}

double sample_position(MachineTime t) {
  return static_cast<double>(t.count()) * Rate / TimerClockHz;
}
std::size_t index_at(double seconds) {
  return static_cast<std::size_t>(seconds * Rate);
}

double dbfs(double amplitude) {
  return 20.0 * std::log10(amplitude / 32768.0);
}

double rms(const Samples& s, std::size_t from, std::size_t to) {
  double sum = 0.0;
  for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

// Amplitude of the component at `hz` over [from, to), Hann-windowed (single-bin DFT).
double amplitude_at(const Samples& s, std::size_t from, std::size_t to, double hz) {
  const double n = static_cast<double>(to - from);
  double re = 0.0, im = 0.0, window_sum = 0.0;
  for (std::size_t i = from; i < to; ++i) {
    const double k = static_cast<double>(i - from);
    const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * k / n);
    const double phase = 2.0 * std::numbers::pi * hz * static_cast<double>(i) / Rate;
    re += w * s[i] * std::cos(phase);
    im -= w * s[i] * std::sin(phase);
    window_sum += w;
  }
  return 2.0 * std::hypot(re, im) / window_sum;
}

// Where the signal crosses `level` (interpolated, in samples), going the given way; only
// crossings with the signal well away from the level a few samples either side, so the small
// ringing next to an edge does not count.
std::vector<double> crossings(const Samples& s, double level, bool rising, double margin) {
  std::vector<double> at;
  constexpr std::size_t Guard = 4;
  for (std::size_t i = Guard; i + 1 + Guard < s.size(); ++i) {
    const double a = s[i] - level, b = s[i + 1] - level;
    const bool crosses = rising ? (a < 0 && b >= 0) : (a > 0 && b <= 0);
    if (!crosses) continue;
    const double before = s[i - Guard] - level, after = s[i + 1 + Guard] - level;
    if (rising ? (before > -margin || after < margin) : (before < margin || after > -margin))
      continue;
    at.push_back(static_cast<double>(i) + a / (a - b));
  }
  return at;
}

// The span in which the wave is at least half its amplitude: from the switch on (which crosses
// the half at its exact time) to the switch off.
std::pair<double, double> envelope(const Samples& s, double amplitude) {
  std::optional<double> first;
  double last = 0.0;
  for (std::size_t i = 0; i + 1 < s.size(); ++i) {
    const double a = std::abs(s[i]), b = std::abs(s[i + 1]);
    const double h = amplitude / 2;
    if (!first && a < h && b >= h) first = static_cast<double>(i) + (h - a) / (b - a);
    if (a >= h && b < h) last = static_cast<double>(i) + (a - h) / (a - b);
  }
  return {first.value_or(-1.0), last};
}

TEST(SpeakerSynth, ClickIs37HzFor56_64MsAndSilentAround) {
  const MachineTime start = P, end = 34 * P;
  const Samples s = render_speaker({on(start, 32248), off(end)}, Second / 5);
  ASSERT_EQ(s.size(), 9600u);

  // Two falling and two rising edges fit in the click; each pair is one period apart.
  const auto falling = crossings(s, 0.0, false, A / 2);
  const auto rising = crossings(s, 0.0, true, A / 2);
  ASSERT_EQ(falling.size(), 2u);
  ASSERT_EQ(rising.size(), 2u);
  EXPECT_NEAR(Rate / (falling[1] - falling[0]), 37.0, 0.01);
  EXPECT_NEAR(Rate / (rising[1] - rising[0]), 37.0, 0.01);
  // The wave starts high at the tone's own time: the first fall is half a period later.
  EXPECT_NEAR(falling[0], sample_position(start + MachineTime{32248 / 2}), 0.05);

  const auto [first, last] = envelope(s, A);
  EXPECT_NEAR(first, sample_position(start), 0.05);
  EXPECT_NEAR((last - first) / Rate * 1000.0, 56.64, 0.1);

  // Silence is exactly 0 before the kernel of the first step and after that of the last one.
  const auto quiet_until =
      static_cast<std::size_t>(sample_position(start)) - SpeakerSynth::KernelHalfWidth;
  const auto quiet_from =
      static_cast<std::size_t>(sample_position(end)) + SpeakerSynth::KernelHalfWidth + 2;
  for (std::size_t i = 0; i < quiet_until; ++i) ASSERT_EQ(s[i], 0) << i;
  for (std::size_t i = quiet_from; i < s.size(); ++i) ASSERT_EQ(s[i], 0) << i;
}

TEST(SpeakerSynth, Divisor18ToneIsSilent) {
  // Also between two audible tones: the wave stops there as it would for an off.
  const Samples s = render_speaker(
      {on(MachineTime{0}, 18), on(165 * P, 11931), on(330 * P, 18), off(495 * P)}, 500 * P);
  const auto from = static_cast<std::size_t>(sample_position(MachineTime{0}));
  const auto to = static_cast<std::size_t>(sample_position(165 * P));
  EXPECT_LT(dbfs(rms(s, from, to)), -60.0);
  const auto from2 = static_cast<std::size_t>(sample_position(330 * P)) + 40;
  const auto to2 = static_cast<std::size_t>(sample_position(495 * P));
  EXPECT_LT(dbfs(rms(s, from2, to2)), -60.0);
  EXPECT_GT(dbfs(rms(s, to + 40, from2 - 40)), -7.0);  // the tone between is there
}

// A 5 kHz square has harmonics 5, 7, 9... above Nyquist; a naive square folds them back at
// about -15 to -25 dB. Here each folded frequency stays 50 dB below the fundamental, while the
// third harmonic (in band) keeps its 1/3.
TEST(SpeakerSynth, FiveKilohertzSquareHasNoAliases) {
  constexpr std::uint16_t Divisor = 238;
  const double f = static_cast<double>(TimerClockHz) / Divisor;
  const Samples s = render_speaker({on(MachineTime{0}, Divisor), off(Second / 2)}, Second / 2);
  const std::size_t from = index_at(0.1), to = index_at(0.4);

  const double fundamental = amplitude_at(s, from, to, f);
  EXPECT_NEAR(fundamental, A * 4.0 / std::numbers::pi, A * 0.02);
  EXPECT_NEAR(dbfs(amplitude_at(s, from, to, 3 * f)) - dbfs(fundamental), -9.54, 0.5);

  for (int k = 5; k <= 19; k += 2) {
    const double harmonic = k * f;
    const double folded = std::abs(harmonic - Rate * std::round(harmonic / Rate));
    SCOPED_TRACE(folded);
    EXPECT_LT(dbfs(amplitude_at(s, from, to, folded)) - dbfs(fundamental), -50.0) << "k=" << k;
  }
}

TEST(SpeakerSynth, SquareSitsAtMinus6Dbfs) {
  const Samples s = render_speaker({on(MachineTime{0}, 8522), off(Second / 2)}, Second / 2);
  const std::size_t from = index_at(0.05), to = index_at(0.45);
  std::vector<int> magnitudes;
  int peak = 0;
  for (std::size_t i = from; i < to; ++i) {
    magnitudes.push_back(std::abs(s[i]));
    peak = std::max(peak, std::abs(static_cast<int>(s[i])));
  }
  std::nth_element(magnitudes.begin(), magnitudes.begin() + magnitudes.size() / 2,
                   magnitudes.end());
  EXPECT_NEAR(magnitudes[magnitudes.size() / 2], A, A * 0.01);  // the flat tops
  EXPECT_NEAR(dbfs(rms(s, from, to)), -6.02, 0.2);
  EXPECT_GT(dbfs(peak), -6.1);
  EXPECT_LT(dbfs(peak), -4.0);  // only the edges' own ringing above the flat tops
}

TEST(SpeakerSynth, BellIsAShortBeep) {
  const MachineTime at = Second / 10;
  const Samples s = render_speaker({{at, Kind::bell, 0}}, Second / 2);
  const auto rising = crossings(s, 0.0, true, SpeakerSynth::BellAmplitude / 2.0);
  ASSERT_GE(rising.size(), 10u);
  const double hz =
      Rate * static_cast<double>(rising.size() - 1) / (rising.back() - rising.front());
  EXPECT_NEAR(hz, static_cast<double>(TimerClockHz) / SpeakerSynth::BellDivisor, 0.5);
  EXPECT_NEAR(hz, 800.0, 1.0);
  const auto [first, last] = envelope(s, SpeakerSynth::BellAmplitude);
  EXPECT_NEAR(first, sample_position(at), 0.05);
  EXPECT_NEAR((last - first) / Rate * 1000.0, 100.0, 0.1);
}

TEST(SpeakerSynth, BellDuringATonePlaysOverItWithoutClipping) {
  const Samples s = render_speaker(
      {on(MachineTime{0}, 11931), {Second / 10, Kind::bell, 0}, off(Second / 2)}, Second / 2);
  int peak = 0;
  for (std::int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
  EXPECT_LT(peak, 32767);
  EXPECT_GT(amplitude_at(s, index_at(0.11), index_at(0.19), 800.25),
            0.5 * SpeakerSynth::BellAmplitude);
}

// The wave is computed from the tone's start for every edge: after 100 s of a 100 Hz tone the
// edges are still where the machine's clock puts them.
TEST(SpeakerSynth, LongToneDoesNotDrift) {
  constexpr std::uint16_t Divisor = 11931;
  const Samples s =
      render_speaker({on(MachineTime{0}, Divisor), off(100 * Second)}, 100 * Second + P);
  const auto falling = crossings(s, 0.0, false, A / 2);
  ASSERT_GT(falling.size(), 9000u);
  // Falling edge k is at (2k + 1) half periods, in half-cycles of the timer clock.
  for (std::size_t k : {std::size_t{0}, falling.size() / 2, falling.size() - 1}) {
    const double exact = static_cast<double>((2 * k + 1) * Divisor) / 2.0 * Rate / TimerClockHz;
    EXPECT_NEAR(falling[k], exact, 0.05) << k;
  }
}

// Away from its edges the lowest tone (divisor 0: 65 536, 18.2 Hz, half periods of 1 318
// samples, longer than the synth's buffers) holds exactly +-Amplitude, and after it is switched
// off the speaker is exactly silent, however the samples are taken.
TEST(SpeakerSynth, FlatStretchesAreExactBetweenEdges) {
  constexpr MachineTime Start = 10 * P;
  constexpr MachineTime Stop = Start + MachineTime{4 * 65'536};
  const Samples s = render_speaker({on(Start, 0), off(Stop)}, Stop + Second / 10);
  const double half = 32'768.0 * Rate / TimerClockHz;
  const double start = sample_position(Start);
  const auto expect_flat = [&](double from, double to, std::int16_t value) {
    for (auto i = static_cast<std::size_t>(from + 40); i < static_cast<std::size_t>(to - 40); ++i)
      ASSERT_EQ(s[i], value) << i;
  };
  expect_flat(0.0, start, 0);
  expect_flat(start, start + half, static_cast<std::int16_t>(A));
  expect_flat(start + half, start + 2 * half, static_cast<std::int16_t>(-A));
  expect_flat(start + 2 * half, start + 3 * half, static_cast<std::int16_t>(A));
  expect_flat(sample_position(Stop), static_cast<double>(s.size()) + 40, 0);
}

// The window's way: changes pushed as time goes on and samples taken in odd-sized pieces give
// the very samples of the whole-file rendering.
TEST(SpeakerSynth, StreamingGivesTheSameSamplesAsWholeRendering) {
  const std::vector<SpeakerChange> changes = {
      on(P, 11931),       on(166 * P, 9943),
      on(331 * P, 8522),  off(496 * P),
      on(600 * P, 32248), on(633 * P, 32248),
      on(666 * P, 18),    on(700 * P, 238),
      off(800 * P),       {900 * P, Kind::bell, 0},
      on(1200 * P, 1193), off(1200 * P + MachineTime{1001})};
  const MachineTime end = 1300 * P;
  const Samples whole = render_speaker(changes, end);

  SpeakerSynth synth;
  Samples streamed;
  std::size_t next = 0;
  std::uint32_t seed = 12345;
  while (streamed.size() < whole.size()) {
    seed = seed * 1664525u + 1013904223u;
    const std::size_t n =
        std::min<std::size_t>(1 + (seed >> 8) % 3000, whole.size() - streamed.size());
    const std::int64_t chunk_end = static_cast<std::int64_t>(streamed.size() + n);
    // Push what is due within the look-ahead of this piece, just in time.
    while (next < changes.size() && changes[next].at.count() * 2400 <
                                        (chunk_end + 2 * SpeakerSynth::KernelHalfWidth) * 59659) {
      ASSERT_GE(changes[next].at, synth.committed_until());
      synth.push(changes[next++]);
    }
    const std::size_t old = streamed.size();
    streamed.resize(old + n);
    synth.render(streamed.data() + old, n);
  }
  EXPECT_EQ(synth.frames_rendered(), static_cast<std::int64_t>(whole.size()));
  EXPECT_EQ(streamed, whole);
}

// A change that comes after its time has been rendered is not lost: it takes effect at the
// first time still open.
TEST(SpeakerSynth, LateChangeTakesEffectAtTheCommittedTime) {
  SpeakerSynth synth;
  Samples s(1000);
  synth.render(s.data(), s.size());
  const MachineTime committed = synth.committed_until();
  EXPECT_GE(SpeakerSynth::frames_until(committed), 1000);
  synth.push(on(MachineTime{0}, 11931));
  synth.push(off(Second / 10));
  Samples rest(9000);
  synth.render(rest.data(), rest.size());
  s.insert(s.end(), rest.begin(), rest.end());

  Samples expected = render_speaker({on(committed, 11931), off(Second / 10)}, Second / 4);
  ASSERT_GE(expected.size(), s.size());
  expected.resize(s.size());
  EXPECT_EQ(s, expected);
  EXPECT_GT(dbfs(rms(s, 2000, 4000)), -7.0);
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t le(const std::string& bytes, std::size_t at, int size) {
  std::uint32_t v = 0;
  for (int i = size - 1; i >= 0; --i)
    v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return v;
}

// The headless WAV: a 44-byte PCM header, then the rendered samples little-endian, with a tail
// after the end long enough for a last bell.
// The table the synth reads (built into the program when it was built) is the one its code
// computes, to the last bit, and a step: from 0 to 1, through a half at the edge.
TEST(SpeakerStep, BuiltTableIsTheComputedOne) {
  static StepTable computed{};
  compute_step_table(computed);
  const StepTable& used = step_table();
  const auto differs =
      std::mismatch(used.begin(), used.end(), computed.begin(), computed.end(),
                    [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; });
  EXPECT_EQ(differs.first, used.end()) << "first differing entry " << differs.first - used.begin();
  EXPECT_EQ(used.front(), 0.0);
  EXPECT_EQ(used.back(), 1.0);
  EXPECT_NEAR(used[StepTableSize / 2], 0.5, 1e-9);
}

TEST(SoundOutputs, WavHoldsTheRenderedSpeakerAfterAPcmHeader) {
  const auto dir = std::filesystem::path(testing::TempDir()) / "vl_speaker_synth_test";
  std::filesystem::create_directories(dir);
  const auto path = dir / "tones.wav";
  const std::vector<SpeakerChange> changes = {on(P, 32248), off(34 * P), {40 * P, Kind::bell, 0}};
  std::string error;
  ASSERT_TRUE(write_wav(path.string(), changes, 40 * P, &error)) << error;

  const std::string bytes = read_file(path);
  ASSERT_GE(bytes.size(), 44u);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(le(bytes, 4, 4), bytes.size() - 8);
  EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(le(bytes, 16, 4), 16u);
  EXPECT_EQ(le(bytes, 20, 2), 1u);      // PCM
  EXPECT_EQ(le(bytes, 22, 2), 1u);      // mono
  EXPECT_EQ(le(bytes, 24, 4), 48000u);  // frames a second
  EXPECT_EQ(le(bytes, 28, 4), 96000u);  // bytes a second
  EXPECT_EQ(le(bytes, 32, 2), 2u);
  EXPECT_EQ(le(bytes, 34, 2), 16u);
  EXPECT_EQ(bytes.substr(36, 4), "data");
  EXPECT_EQ(le(bytes, 40, 4), bytes.size() - 44);

  Samples samples((bytes.size() - 44) / 2);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<std::int16_t>(le(bytes, 44 + 2 * i, 2));
  // The bell rings out whole after the end.
  const MachineTime bell_end = 40 * P + SpeakerSynth::BellLength;
  ASSERT_GT(static_cast<std::int64_t>(samples.size()), SpeakerSynth::frames_until(bell_end));
  const Samples expected = render_speaker(changes, 40 * P);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), samples.begin()));
  EXPECT_GT(rms(samples, static_cast<std::size_t>(sample_position(bell_end)) - 480,
                static_cast<std::size_t>(sample_position(bell_end)) - 10),
            1000.0);

  std::filesystem::remove_all(dir);
}

TEST(SoundOutputs, ToneLogFileHoldsTheLogText) {
  const auto dir = std::filesystem::path(testing::TempDir()) / "vl_tone_log_test";
  std::filesystem::create_directories(dir);
  const auto path = dir / "tones.txt";
  const std::vector<SpeakerChange> changes = {on(P, 11931), off(166 * P)};
  std::string error;
  ASSERT_TRUE(write_tone_log(path.string(), changes, &error)) << error;
  EXPECT_EQ(read_file(path), "1716 on 11931\n284925 off\n");
  std::filesystem::remove_all(dir);
}

TEST(SoundOutputs, UnwritablePathsFailWithAMessageNamingThem) {
  const std::string path = "/nonexistent-dir-for-vl-test/out";
  const std::vector<SpeakerChange> changes = {on(MachineTime{0}, 11931), off(P)};
  std::string error;
  EXPECT_FALSE(write_wav(path + ".wav", changes, P, &error));
  EXPECT_EQ(error, path + ".wav: No such file or directory");
  error.clear();
  EXPECT_FALSE(write_tone_log(path + ".txt", changes, &error));
  EXPECT_EQ(error, path + ".txt: No such file or directory");
}

}  // namespace
}  // namespace vl
