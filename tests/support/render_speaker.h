// The speaker log rendered whole, as the tests' reference for streamed and written sound: the
// changes in time order, samples from machine time 0 to `end`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/speaker_change.h"
#include "platform/speaker_synth.h"

namespace vl {

inline std::vector<std::int16_t> render_speaker(const std::vector<SpeakerChange>& changes,
                                                MachineTime end) {
  SpeakerSynth synth;
  for (const SpeakerChange& change : changes) synth.push(change);
  std::vector<std::int16_t> samples(static_cast<std::size_t>(SpeakerSynth::frames_until(end)));
  synth.render(samples.data(), samples.size());
  return samples;
}

}  // namespace vl
