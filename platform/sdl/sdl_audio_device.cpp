#include "platform/sdl/sdl_audio_device.h"

#include <SDL.h>

#include "platform/speaker_synth.h"

namespace vl {
namespace {

constexpr int BlockFrames = 512;  // about 10.7 ms of sound per callback

class SdlAudioDevice final : public AudioDevice {
 public:
  ~SdlAudioDevice() override { stop(); }

  bool start(Fill fill, std::string* error) override {
    fill_ = std::move(fill);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      *error = SDL_GetError();
      return false;
    }
    SDL_AudioSpec want{};
    want.freq = SpeakerSynth::SampleRateHz;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = BlockFrames;
    want.callback = &SdlAudioDevice::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the device takes, so the stream's clock
    // stays at the synth's rate.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
      *error = SDL_GetError();
      return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  void stop() override {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);  // waits for a callback in progress
    device_ = 0;
  }

 private:
  static void callback(void* self, Uint8* stream, int bytes) {
    static_cast<SdlAudioDevice*>(self)->fill_(
        reinterpret_cast<std::int16_t*>(stream),
        static_cast<std::size_t>(bytes) / sizeof(std::int16_t));
  }

  Fill fill_;
  SDL_AudioDeviceID device_ = 0;
};

}  // namespace

std::unique_ptr<AudioDevice> make_sdl_audio_device() {
  return std::make_unique<SdlAudioDevice>();
}

}  // namespace vl
