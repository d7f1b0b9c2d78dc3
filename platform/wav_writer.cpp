/*
 * Builds a WAV header in memory and turns samples into the file's bytes, leaving the writing to
 * the caller. The put helpers each return the position after what they stored, so the header is
 * laid out by chaining them in file order.
 */
#include "platform/wav_writer.h"

#include <bit>
#include <cstring>

namespace vl {
namespace {

unsigned char* put16(unsigned char* out, std::uint32_t v) {
  out[0] = static_cast<unsigned char>(v & 0xFF);
  out[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
  return out + 2;
}

unsigned char* put32(unsigned char* out, std::uint32_t v) {
  return put16(put16(out, v & 0xFFFF), v >> 16);
}

unsigned char* put_tag(unsigned char* out, const char* tag) {
  for (int i = 0; i < 4; ++i) *out++ = static_cast<unsigned char>(tag[i]);
  return out;
}

}  // namespace

std::array<unsigned char, WavHeaderBytes> wav_header(std::int64_t frames, int sample_rate_hz) {
  constexpr std::uint32_t Channels = 1;
  constexpr std::uint32_t BytesPerSample = 2;
  // Multiplied in 64 bits, then narrowed: MaxWavFrames keeps both this and the larger RIFF size
  // within 32 bits.
  const auto data_bytes = static_cast<std::uint32_t>(frames * BytesPerSample);
  const auto rate = static_cast<std::uint32_t>(sample_rate_hz);
  std::array<unsigned char, WavHeaderBytes> header{};
  unsigned char* out = header.data();
  out = put_tag(out, "RIFF");
  // The RIFF size leaves out its own tag and size field, 8 bytes: 100 frames give 36 + 200 = 236.
  out = put32(out, WavHeaderBytes - 8 + data_bytes);
  out = put_tag(out, "WAVE");
  out = put_tag(out, "fmt ");
  out = put32(out, 16);  // size of the PCM format block
  out = put16(out, 1);   // PCM
  out = put16(out, Channels);
  out = put32(out, rate);
  out = put32(out, rate * Channels * BytesPerSample);
  out = put16(out, Channels * BytesPerSample);
  out = put16(out, BytesPerSample * 8);
  out = put_tag(out, "data");
  put32(out, data_bytes);
  return header;
}

// An empty span may hold a null pointer, which memcpy must not get even for zero bytes.
void wav_samples(std::span<const std::int16_t> samples, unsigned char* out) {
  if constexpr (std::endian::native == std::endian::little) {
    // The samples are in the file's byte order already: a copy, not a loop over bytes.
    if (!samples.empty()) std::memcpy(out, samples.data(), samples.size_bytes());
  } else {
    for (std::int16_t s : samples) out = put16(out, static_cast<std::uint16_t>(s));
  }
}

}  // namespace vl
