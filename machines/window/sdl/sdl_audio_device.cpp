#include "machines/window/sdl/sdl_audio_device.h"

#include <SDL.h>
#include <dlfcn.h>

#include "platform/speaker_synth.h"

namespace vl {
namespace {

constexpr int BlockFrames = 512;  // about 10.7 ms of sound per callback

extern "C" void ignore_alsa_message(const char*, int, const char*, int, const char*, ...) {}

// ALSA's library writes its own lines on standard error when it finds no sound card (eight of
// them on a machine without one), before SDL can say why it has no sound. The program says that
// once, in its own words; ALSA's handler is quietened before SDL loads the library, which it
// then shares (the same library is loaded once). Nothing is done when ALSA is not installed.
void quieten_alsa() {
  const char* asked = SDL_getenv("SDL_AUDIODRIVER");
  if (asked != nullptr && SDL_strcasestr(asked, "alsa") == nullptr) return;
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (alsa == nullptr) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
    set(ignore_alsa_message);
  // Kept loaded: the handler must stay in place while SDL uses the library.
}

class SdlAudioDevice final : public AudioDevice {
 public:
  explicit SdlAudioDevice(int volume_percent) : volume_(volume_percent) {}
  ~SdlAudioDevice() override { stop(); }

  bool start(Fill fill, std::string* error) override {
    fill_ = std::move(fill);
    quieten_alsa();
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
    auto* device = static_cast<SdlAudioDevice*>(self);
    auto* samples = reinterpret_cast<std::int16_t*>(stream);
    const std::size_t frames = static_cast<std::size_t>(bytes) / sizeof(std::int16_t);
    device->fill_(samples, frames);
    if (device->volume_ == 100) return;
    for (std::size_t i = 0; i < frames; ++i)
      samples[i] = static_cast<std::int16_t>(samples[i] * device->volume_ / 100);
  }

  const int volume_;
  Fill fill_;
  SDL_AudioDeviceID device_ = 0;
};

}  // namespace

std::unique_ptr<AudioDevice> make_sdl_audio_device(int volume_percent) {
  return std::make_unique<SdlAudioDevice>(volume_percent);
}

}  // namespace vl
