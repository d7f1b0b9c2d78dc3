// The program's PNG encoder: libpng and zlib live in valounari-png.so, loaded at the first
// picture encoded, so that a run that writes none spends no start-up time on them.
#pragma once

#include <string>

#include "platform/machine.h"

namespace vl {

// A PngEncoder: the module's, or false with why it could not be loaded.
bool encode_png_with_module(const Frame& frame, std::string* png, std::string* error);

}  // namespace vl
