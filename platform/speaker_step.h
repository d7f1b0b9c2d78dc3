// The band-limited step the speaker synth places at each edge (platform/speaker_synth.h), tabulated
// finely and read with linear interpolation. The native build computes the table while it is
// built (tools/make_step_table.cpp) and links it as data; elsewhere it is computed at first use.
// Either way it is the same numbers: the same code makes them.
#pragma once

#include <array>

#include "platform/speaker_synth.h"

namespace vl {

inline constexpr int StepsPerSample = 512;
inline constexpr int StepTableSize = 2 * SpeakerSynth::KernelHalfWidth * StepsPerSample + 1;
// The step at x = -KernelHalfWidth + i / StepsPerSample samples from the edge, from 0 to 1.
using StepTable = std::array<double, StepTableSize>;

// Computes the table: a Kaiser-windowed sinc, integrated and normalised to a whole step.
void compute_step_table(StepTable& table);

// The table the synth reads.
const StepTable& step_table();

}  // namespace vl
