// The headless machine's sound outputs: the tone log and the WAV file.
#pragma once

#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/speaker_change.h"

namespace vl {

// One line per change: "T on D", "T off" or "T bell", T in whole microseconds since the start.
std::string tone_log_text(const std::vector<SpeakerChange>& changes);

// False, with the reason in `error` (when given), when the file cannot be written.
bool write_tone_log(const std::string& path, const std::vector<SpeakerChange>& changes,
                    std::string* error);

// The speaker rendered as the window plays it, from the start to `end` and a short tail after
// (so a last bell or edge is not cut short).
bool write_wav(const std::string& path, const std::vector<SpeakerChange>& changes, MachineTime end,
               std::string* error);

}  // namespace vl
