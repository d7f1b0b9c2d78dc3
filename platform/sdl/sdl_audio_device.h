// The sound card through SDL's audio callback.
#pragma once

#include <memory>

#include "platform/sdl/audio_device.h"

namespace vl {

std::unique_ptr<AudioDevice> make_sdl_audio_device();

}  // namespace vl
