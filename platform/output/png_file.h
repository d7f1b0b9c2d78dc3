// A picture written as a PNG file: the encoder is passed in by whoever loaded it (the program
// loads libpng only when it writes a picture, and lends it to the window), the file is an
// OutputFile of the program's, so that one end clean-up sees every file being written.
#pragma once

#include <cstddef>
#include <string>

#include "platform/machine.h"

namespace vl {

// Encodes `frame`. The encoder may live in a module with a C++ run-time of its own, so it throws
// nothing and hands over nothing to free: on success *png and *size give its bytes, on failure
// *error its message; either stays as it is until the thread's next call.
using PngEncoder = bool (*)(const Frame& frame, const unsigned char** png, std::size_t* size,
                            const char** error) noexcept;

// `frame` as the PNG file `path`, written whole or not at all; false with "path: reason" in
// `error`. A null `encode` is reported as a missing writer.
bool write_png(const std::string& path, const Frame& frame, PngEncoder encode, std::string* error);

}  // namespace vl
