#include "machines/headless/sound_outputs.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/output/output_file.h"
#include "platform/speaker_synth.h"
#include "platform/wav_writer.h"

namespace vl {

namespace {

constexpr MachineTime WavTail =
    SpeakerSynth::BellLength + MachineTime{TimerClockHz / 20};  // bell + 50 ms

// Samples rendered and written at a time: the memory a WAV costs, whatever its length.
constexpr std::size_t WavBlockFrames = 64 * 1024;

// "H h MM min", and the seconds too when `with_seconds`.
std::string hours_minutes(std::int64_t frames, bool with_seconds) {
  const std::int64_t seconds = frames / SpeakerSynth::SampleRateHz;
  const std::int64_t minutes = seconds / 60;
  char text[48];
  std::snprintf(text, sizeof text, "%lld h %02lld min", static_cast<long long>(minutes / 60),
                static_cast<long long>(minutes % 60));
  std::string out = text;
  if (with_seconds) {
    std::snprintf(text, sizeof text, " %02lld s", static_cast<long long>(seconds % 60));
    out += text;
  }
  return out;
}

// Whether a WAV of a run that ends at `end` fits in the file's 4 GiB; false with
// "path: LENGTH of sound, more than a WAV file holds (12 h 25 min)" in `error`.
bool wav_holds(const std::string& path, MachineTime end, std::string* error) {
  const std::int64_t frames = SpeakerSynth::frames_until(end + WavTail);
  if (frames <= MaxWavFrames) return true;
  // Just over the limit, the minutes alone would read the same twice.
  const bool close = hours_minutes(frames, false) == hours_minutes(MaxWavFrames, false);
  if (error)
    *error = path + ": " + hours_minutes(frames, close) +
             " of sound, more than a WAV file holds (" + hours_minutes(MaxWavFrames, close) + ")";
  return false;
}

}  // namespace

std::string tone_log_text(const std::vector<SpeakerChange>& changes) {
  std::string text;
  for (const SpeakerChange& change : changes) {
    text += std::to_string(to_microseconds(change.at).count());
    switch (change.kind) {
      case SpeakerChange::Kind::on:
        text += " on " + std::to_string(change.divisor);
        break;
      case SpeakerChange::Kind::off:
        text += " off";
        break;
      case SpeakerChange::Kind::bell:
        text += " bell";
        break;
    }
    text += '\n';
  }
  return text;
}

bool write_tone_log(const std::string& path, const std::vector<SpeakerChange>& changes,
                    std::string* error) {
  return write_output_file(path, tone_log_text(changes), error);
}

bool write_wav(const std::string& path, const std::vector<SpeakerChange>& changes, MachineTime end,
               std::string* error) {
  if (!wav_holds(path, end, error)) return false;
  const std::int64_t frames = SpeakerSynth::frames_until(end + WavTail);
  OutputFile file(path);
  const auto header = wav_header(frames, SpeakerSynth::SampleRateHz);
  file.write(header.data(), header.size());

  SpeakerSynth synth;
  for (const SpeakerChange& change : changes) synth.push(change);
  std::vector<std::int16_t> samples(WavBlockFrames);
  std::vector<unsigned char> bytes(WavBlockFrames * 2);
  for (std::int64_t left = frames; left > 0 && file.ok();) {
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(left, WavBlockFrames));
    synth.render(samples.data(), n);
    wav_samples({samples.data(), n}, bytes.data());
    file.write(bytes.data(), n * 2);
    left -= static_cast<std::int64_t>(n);
  }
  if (file.commit()) return true;
  if (error) *error = file.error();
  return false;
}

}  // namespace vl
