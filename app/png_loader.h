// The program's PNG encoder. Linked whole, the program has libpng built in (app/png_linked.cpp);
// else libpng and zlib live in valounari-png.so (app/png_loader.cpp), loaded at the first picture
// encoded, so that a run that writes none spends no start-up time on them.
#pragma once

#include <cstddef>

#include "platform/machine.h"

namespace vl {

// A PngEncoder: false with why when the encoder cannot be had.
bool program_png_encoder(const Frame& frame, const unsigned char** png, std::size_t* size,
                         const char** error) noexcept;

}  // namespace vl
