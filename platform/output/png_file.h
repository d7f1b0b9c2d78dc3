// A picture written as a PNG file: the encoder is passed in by whoever loaded it (the program
// loads libpng only when it writes a picture), the file is an OutputFile.
#pragma once

#include <string>
#include <type_traits>

#include "platform/machine.h"

namespace vl {

// Encodes `frame` into `png`; false with the reason (no path) in `error`.
using PngEncoder = bool (*)(const Frame& frame, std::string* png, std::string* error);

// `frame` as the PNG file `path`, written whole or not at all; false with "path: reason" in
// `error`. A null `encode` is reported as a missing writer.
bool write_png(const std::string& path, const Frame& frame, PngEncoder encode, std::string* error);

}  // namespace vl
