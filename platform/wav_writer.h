// The WAV form of 16-bit mono PCM: its header and its little-endian samples, so a file can be
// written in blocks as the sound is rendered.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace vl {

inline constexpr std::size_t WavHeaderBytes = 44;

// The most samples a WAV file can hold: its sizes are 32-bit byte counts.
inline constexpr std::int64_t MaxWavFrames = (0xFFFF'FFFFll - WavHeaderBytes) / 2;

// The header of a mono 16-bit file of `frames` samples (at most MaxWavFrames).
std::array<unsigned char, WavHeaderBytes> wav_header(std::int64_t frames, int sample_rate_hz);

// The samples as the file holds them, two bytes each, little-endian whatever the host's order.
// `out` has room for 2 * samples.size() bytes.
void wav_samples(std::span<const std::int16_t> samples, unsigned char* out);

}  // namespace vl
