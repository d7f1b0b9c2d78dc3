// The sound card through SDL's audio callback.
#pragma once

#include <memory>

#include "machines/window/core/audio_device.h"

namespace vl {

// `volume_percent` (0 to 100) scales every sample the clock renders.
std::unique_ptr<AudioDevice> make_sdl_audio_device(int volume_percent = 100);

}  // namespace vl
