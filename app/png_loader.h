// The program's PNG encoder: libpng and zlib live in valounari-png.so, loaded at the first
// picture encoded, so that a run that writes none spends no start-up time on them.
#pragma once

#include <cstddef>

#include "platform/machine.h"

namespace vl {

// A PngEncoder: the module's, or false with why it could not be loaded.
bool encode_png_with_module(const Frame& frame, const unsigned char** png, std::size_t* size,
                            const char** error) noexcept;

}  // namespace vl
