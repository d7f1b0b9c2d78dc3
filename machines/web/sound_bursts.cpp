#include "machines/web/sound_bursts.h"

#include <algorithm>

namespace vl {
namespace {

// How long after the last change a burst goes on before it may end: the kernel's tail and a
// bell that started a little late fit well within it.
constexpr MachineTime Linger{TimerClockHz / 50};  // 20 ms
// The page gets its samples in pieces of at least this many (about 10.7 ms), not one per tick.
constexpr std::int64_t MinimumPiece = 512;

}  // namespace

void SoundBursts::change(const SpeakerChange& change) {
  if (!synth_) {
    if (change.kind == SpeakerChange::Kind::off) return;  // silence stays silence
    synth_.emplace();
    origin_ = change.at;
  }
  synth_->push(SpeakerChange{change.at - origin_, change.kind, change.divisor});
  switch (change.kind) {
    case SpeakerChange::Kind::on:
      speaker_on_ = true;
      break;
    case SpeakerChange::Kind::off:
      speaker_on_ = false;
      quiet_from_ = std::max(quiet_from_, change.at);
      break;
    case SpeakerChange::Kind::bell:
      quiet_from_ = std::max(quiet_from_, change.at + SpeakerSynth::BellLength);
      break;
  }
}

void SoundBursts::render_to(MachineTime t) {
  if (!synth_ || t < origin_) return;
  // A change at t still shapes the samples up to the kernel's width before it.
  const std::int64_t until =
      SpeakerSynth::frames_until(t - origin_) - SpeakerSynth::KernelHalfWidth - 1;
  const std::int64_t first = synth_->frames_rendered();
  if (until - first < MinimumPiece) return;
  buffer_.resize(static_cast<std::size_t>(until - first));
  synth_->render(buffer_.data(), buffer_.size());
  const bool silent =
      std::all_of(buffer_.begin(), buffer_.end(), [](std::int16_t s) { return s == 0; });
  if (!silent) sink_(buffer_.data(), buffer_.size(), origin_, first);
  if (silent && !speaker_on_ && t - Linger > quiet_from_) synth_.reset();
}

}  // namespace vl
