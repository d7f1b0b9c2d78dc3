// The page's speaker: the band-limited synthesis, rendered in bursts the page schedules on the
// audio clock.
//
// The browser gives no audio thread to run the tone clock on, so the machine renders samples
// itself whenever it wakes, up to its own time, and hands them to the page stamped with the
// machine time of their first sample. While the speaker is quiet nothing is rendered: a burst
// begins at the first change after silence (its own synth, starting at that change, so a click's
// edges are exact within it) and ends once the sound has died away. No C++ here depends on the
// browser, so it is tested natively.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/machine.h"
#include "platform/speaker_change.h"
#include "platform/speaker_synth.h"

namespace vl {

class SoundBursts {
 public:
  // Receives `frames` samples at the synth's rate; the first plays `first_frame` samples after
  // machine time `origin`.
  using Sink = std::function<void(const std::int16_t* samples, std::size_t frames,
                                  MachineTime origin, std::int64_t first_frame)>;

  explicit SoundBursts(Sink sink) : sink_(std::move(sink)) {}

  // Changes in time order, none before what has been rendered.
  void change(const SpeakerChange& change);
  // Renders every sample that no change at `t` or later can alter any more.
  void render_to(MachineTime t);
  // A burst is being rendered: the machine must wake often enough to keep it fed.
  bool active() const { return synth_.has_value(); }
  // Forgets the burst (the page's sound stopped).
  void drop() { synth_.reset(); }

 private:
  Sink sink_;
  std::optional<SpeakerSynth> synth_;
  MachineTime origin_{};
  bool speaker_on_ = false;
  MachineTime quiet_from_{};  // no sound is due after this, unless the speaker goes on again
  std::vector<std::int16_t> buffer_;
};

}  // namespace vl
