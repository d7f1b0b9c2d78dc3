// The picture encoded as a 640 x 480 PNG, each palette index shown in its 8-bit colour (libpng).
// The program has it from valounari-png.so (platform/output/png_module.h); the tests and the
// fuzzers link it.
#pragma once

#include <string>

#include "platform/machine.h"
#include "platform/output/png_file.h"

namespace vl {

// The PNG's bytes in `png`; false with the reason in `error`.
bool encode_png(const Frame& frame, std::string* png, std::string* error);

static_assert(std::is_same_v<decltype(&encode_png), PngEncoder>);

}  // namespace vl
