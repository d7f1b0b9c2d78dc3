// The sound card as the sound clock sees it: a device that pulls blocks of samples from its own
// thread. The SDL one is in sdl_audio_device.h; tests feed the clock with one of their own.
// No SDL in here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace vl {

class AudioDevice {
 public:
  using Fill = std::function<void(std::int16_t* out, std::size_t frames)>;

  virtual ~AudioDevice() = default;
  // Starts pulling mono 16-bit samples at SpeakerSynth::SampleRateHz through `fill`, on the
  // device's thread, one block after the other. False, with the reason in `error`, when the
  // device cannot be had.
  virtual bool start(Fill fill, std::string* error) = 0;
  // Once this returns no fill runs or will run. Harmless when not started.
  virtual void stop() = 0;
};

}  // namespace vl
