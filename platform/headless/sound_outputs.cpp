/*
 * Turns a list of speaker changes into either a text log or a WAV file. The log is built in
 * memory, one line per change with its time in microseconds, then written in a single call. The
 * WAV path renders the changes to samples first and hands those to the file writer.
 */
#include "platform/headless/sound_outputs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/speaker_synth.h"
#include "platform/wav_writer.h"

namespace vl {

namespace {

// Added to the end time, so that a bell starting at the very end still sounds in full.
constexpr MachineTime WavTail =
    SpeakerSynth::BellLength + MachineTime{TimerClockHz / 20};  // bell + 50 ms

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
  const std::string text = tone_log_text(changes);
  std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "wb"),
                                                          &std::fclose);
  bool ok = file && std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
  // Closing may be what reveals a failed flush, so its result counts. It stands left of && to run
  // even after a failed write, and release() keeps the deleter from closing again.
  if (file) ok = std::fclose(file.release()) == 0 && ok;
  if (!ok && error) *error = path + ": " + std::strerror(errno);
  return ok;
}

bool write_wav(const std::string& path, const std::vector<SpeakerChange>& changes, MachineTime end,
               std::string* error) {
  const std::vector<std::int16_t> samples = render_speaker(changes, end + WavTail);
  return write_wav_file(path, samples, SpeakerSynth::SampleRateHz, error);
}

}  // namespace vl
