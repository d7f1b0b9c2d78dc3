/*
 * Computes the smoothed step that the speaker synth reads: a windowed sinc impulse, summed from
 * one end of the kernel to the other. step_table builds it on first use, unless
 * VL_STEP_TABLE_BUILT leaves that function out.
 */
#include "platform/speaker_step.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vl {

namespace {

constexpr int HalfWidth = SpeakerSynth::KernelHalfWidth;
constexpr double CutoffHz = 20'000.0;  // passband to about 18 kHz, stopband from about 22 kHz
constexpr double KaiserBeta = 9.0;     // about 90 dB of stopband attenuation
static_assert(CutoffHz < SpeakerSynth::SampleRateHz / 2.0);

double bessel_i0(double x) {
  double sum = 1.0;
  double term = 1.0;
  for (int k = 1; k < 64; ++k) {
    // Each term of the series is the one before times (x / 2k) squared; the loop ends once terms
    // are too small to change the sum.
    term *= (x / (2.0 * k)) * (x / (2.0 * k));
    sum += term;
    if (term < sum * 1e-17) break;
  }
  return sum;
}

}  // namespace

void compute_step_table(StepTable& table) {
  const double fc = CutoffHz / SpeakerSynth::SampleRateHz;
  auto impulse = [fc](double x) {
    const double r = x / HalfWidth;
    // The window falls to its lowest at both ends; max keeps rounding from giving sqrt a negative
    // number.
    const double window =
        bessel_i0(KaiserBeta * std::sqrt(std::max(0.0, 1.0 - r * r))) / bessel_i0(KaiserBeta);
    const double y = 2.0 * fc * x;
    const double sinc = y == 0.0 ? 1.0 : std::sin(std::numbers::pi * y) / (std::numbers::pi * y);
    return 2.0 * fc * sinc * window;
  };
  double previous = impulse(-HalfWidth);
  double sum = 0.0;
  table[0] = 0.0;
  for (int i = 1; i < StepTableSize; ++i) {
    const double h = impulse(-HalfWidth + static_cast<double>(i) / StepsPerSample);
    // Trapezoid rule: the mean of two neighbouring values times the spacing of 1/512 sample.
    sum += (previous + h) * 0.5 / StepsPerSample;
    previous = h;
    table[static_cast<std::size_t>(i)] = sum;
  }
  for (double& v : table) v /= sum;  // a whole step, exactly
}

#ifndef VL_STEP_TABLE_BUILT
const StepTable& step_table() {
  static const StepTable table = [] {
    StepTable computed{};
    compute_step_table(computed);
    return computed;
  }();
  return table;
}
#endif

}  // namespace vl
