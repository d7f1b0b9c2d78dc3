#include "platform/wav_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace vl {

namespace {

void put16(std::vector<unsigned char>& out, std::uint32_t v) {
  out.push_back(static_cast<unsigned char>(v & 0xFF));
  out.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}

void put32(std::vector<unsigned char>& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

void put_tag(std::vector<unsigned char>& out, const char* tag) {
  out.insert(out.end(), tag, tag + 4);
}

bool fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

}  // namespace

bool write_wav_file(const std::string& path, std::span<const std::int16_t> samples,
                    int sample_rate_hz, std::string* error) {
  constexpr std::uint32_t Channels = 1;
  constexpr std::uint32_t BytesPerSample = 2;
  constexpr std::uint32_t HeaderBytes = 44;
  if (samples.size() * BytesPerSample > std::numeric_limits<std::uint32_t>::max() - HeaderBytes)
    return fail(error, path + ": too much sound for a WAV file");
  const auto data_bytes = static_cast<std::uint32_t>(samples.size() * BytesPerSample);
  const auto rate = static_cast<std::uint32_t>(sample_rate_hz);

  // Little-endian RIFF, whatever the host's byte order.
  std::vector<unsigned char> bytes;
  bytes.reserve(HeaderBytes + data_bytes);
  put_tag(bytes, "RIFF");
  put32(bytes, HeaderBytes - 8 + data_bytes);
  put_tag(bytes, "WAVE");
  put_tag(bytes, "fmt ");
  put32(bytes, 16);  // size of the PCM format block
  put16(bytes, 1);   // PCM
  put16(bytes, Channels);
  put32(bytes, rate);
  put32(bytes, rate * Channels * BytesPerSample);
  put16(bytes, Channels * BytesPerSample);
  put16(bytes, BytesPerSample * 8);
  put_tag(bytes, "data");
  put32(bytes, data_bytes);
  for (std::int16_t s : samples) put16(bytes, static_cast<std::uint16_t>(s));

  std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "wb"),
                                                          &std::fclose);
  if (!file) return fail(error, path + ": " + std::strerror(errno));
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
    return fail(error, path + ": " + std::strerror(errno));
  if (std::fclose(file.release()) != 0) return fail(error, path + ": " + std::strerror(errno));
  return true;
}

}  // namespace vl
