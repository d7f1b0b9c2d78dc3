// valounari-measure-tone: the first burst of sound in a 48 kHz mono 16-bit recording, either the
// raw little-endian samples that SDL's disk audio driver writes or a WAV file (--wav of the
// headless machine), and its fundamental and length.
//   valounari-measure-tone FILE
// Prints "F Hz L ms". Exit status 1 when the file holds no whole burst (silent, or the burst
// still runs at the end of a file being written), 2 when it cannot be read.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int SampleRateHz = 48'000;
constexpr int SilenceLevel = 328;  // 1 % of full scale: below it a sample counts as silent
// Silence that ends a burst: far longer than the flat stretch between the edges of any tone.
constexpr std::size_t GapFrames = SampleRateHz / 100;
// The band-limited edges ring before and after the step, up to about 8 % of its height: the
// burst's ends are where it first and last passes 10 % of its peak.
constexpr double EdgeFraction = 0.10;
// A zero crossing counts once the wave has gone this far to the other side, so the ringing
// around the silence before and after the burst never counts.
constexpr double CrossingFraction = 0.25;

constexpr int NoBurstStatus = 1;
constexpr int ReadErrorStatus = 2;

std::uint32_t little_endian(const std::string& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

// The sample bytes of a WAV file (checked to be 48 kHz mono 16-bit PCM), nothing when the file
// is not a WAV file, or an error message.
struct WavData {
  std::size_t offset = 0;
  std::size_t size = 0;
  std::string error;
};
std::optional<WavData> wav_data(const std::string& bytes) {
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
    return std::nullopt;
  WavData wav;
  bool format_ok = false;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id = bytes.substr(at, 4);
    const std::size_t size = little_endian(bytes, at + 4, 4);
    const std::size_t body = at + 8;
    if (id == "fmt " && size >= 16 && body + 16 <= bytes.size()) {
      format_ok = little_endian(bytes, body, 2) == 1 && little_endian(bytes, body + 2, 2) == 1 &&
                  little_endian(bytes, body + 4, 4) == SampleRateHz &&
                  little_endian(bytes, body + 14, 2) == 16;
    } else if (id == "data") {
      if (!format_ok) {
        wav.error = "not a 48 kHz mono 16-bit PCM WAV file";
        return wav;
      }
      wav.offset = body;
      wav.size = std::min(size, bytes.size() - body);
      return wav;
    }
    at = body + size + (size & 1);
  }
  wav.error = "WAV file without a data chunk";
  return wav;
}

std::vector<std::int16_t> to_samples(const std::string& bytes, std::size_t offset,
                                     std::size_t size) {
  std::vector<std::int16_t> samples(size / 2);  // an odd last byte is a sample still being written
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<std::int16_t>(little_endian(bytes, offset + 2 * i, 2));
  return samples;
}

struct Burst {
  std::size_t first = 0;  // first and last sample past EdgeFraction of the peak
  std::size_t last = 0;
  int peak = 0;
};

std::optional<Burst> first_burst(const std::vector<std::int16_t>& s) {
  auto loud = [&](std::size_t i, int level) { return std::abs(int{s[i]}) > level; };
  std::size_t start = 0;
  while (start < s.size() && !loud(start, SilenceLevel)) ++start;
  if (start == s.size()) return std::nullopt;
  std::size_t last_loud = start;
  std::size_t i = start;
  for (; i < s.size() && i - last_loud < GapFrames; ++i)
    if (loud(i, SilenceLevel)) last_loud = i;
  if (i - last_loud < GapFrames) return std::nullopt;  // still sounding at the end of the file

  Burst burst;
  for (std::size_t j = start; j <= last_loud; ++j)
    burst.peak = std::max(burst.peak, std::abs(int{s[j]}));
  const int edge = static_cast<int>(EdgeFraction * burst.peak);
  burst.first = start;
  while (!loud(burst.first, edge)) ++burst.first;
  burst.last = last_loud;
  while (!loud(burst.last, edge)) --burst.last;
  return burst;
}

// The zero crossings inside the burst, in samples, each placed between the two samples around
// it by linear interpolation.
std::vector<double> zero_crossings(const std::vector<std::int16_t>& s, const Burst& burst) {
  const double swing = CrossingFraction * burst.peak;
  std::vector<double> crossings;
  int side = 0;  // the side the wave is on, once it got past `swing` there
  double crossing = 0;
  for (std::size_t i = burst.first; i <= burst.last; ++i) {
    const double value = s[i];
    if (i > burst.first) {
      const double before = s[i - 1];
      if ((before > 0) != (value > 0))
        crossing = static_cast<double>(i - 1) + before / (before - value);
    }
    const int now = value >= swing ? 1 : value <= -swing ? -1 : 0;
    if (now != 0 && now != side) {
      if (side != 0) crossings.push_back(crossing);
      side = now;
    }
  }
  return crossings;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: valounari-measure-tone FILE\n");
    return ReadErrorStatus;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "valounari-measure-tone: cannot read %s\n", argv[1]);
    return ReadErrorStatus;
  }
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

  std::size_t offset = 0;
  std::size_t size = bytes.size();
  if (auto wav = wav_data(bytes)) {
    if (!wav->error.empty()) {
      std::fprintf(stderr, "valounari-measure-tone: %s: %s\n", argv[1], wav->error.c_str());
      return ReadErrorStatus;
    }
    offset = wav->offset;
    size = wav->size;
  }
  const std::vector<std::int16_t> samples = to_samples(bytes, offset, size);

  const std::optional<Burst> burst = first_burst(samples);
  if (!burst) {
    std::fprintf(stderr, "valounari-measure-tone: %s: no whole burst of sound\n", argv[1]);
    return NoBurstStatus;
  }
  const std::vector<double> crossings = zero_crossings(samples, *burst);
  if (crossings.size() < 2) {
    std::fprintf(stderr, "valounari-measure-tone: %s: the burst is shorter than half a period\n",
                 argv[1]);
    return NoBurstStatus;
  }
  // Successive crossings are half a period apart.
  const double half_periods = static_cast<double>(crossings.size() - 1);
  const double fundamental_hz =
      half_periods * SampleRateHz / (2 * (crossings.back() - crossings.front()));
  const double length_ms =
      static_cast<double>(burst->last - burst->first + 1) * 1000 / SampleRateHz;
  std::printf("%.3f Hz %.3f ms\n", fundamental_hz, length_ms);
  return 0;
}
