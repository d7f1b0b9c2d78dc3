// The picture encoded as a 640 x 480 PNG, each palette index shown in its 8-bit colour (libpng).
// The program has it from valounari-png.so (platform/output/png_module.h); the tests and the
// fuzzers link it.
#pragma once

#include <type_traits>

#include "platform/output/png_file.h"

namespace vl {

// A PngEncoder: the bytes are this thread's, until its next call.
bool encode_png(const Frame& frame, const unsigned char** png, std::size_t* size,
                const char** error) noexcept;

static_assert(std::is_same_v<decltype(&encode_png), PngEncoder>);

}  // namespace vl
