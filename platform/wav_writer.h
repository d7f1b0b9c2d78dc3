// Writes 16-bit PCM samples as a mono WAV file.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vl {

// False, with the reason in `error` (when given), when the file cannot be written.
bool write_wav_file(const std::string& path, std::span<const std::int16_t> samples,
                    int sample_rate_hz, std::string* error);

}  // namespace vl
