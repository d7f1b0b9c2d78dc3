// The PNG writer's shared module (valounari-png.so): the program opens it only when it writes a
// picture, so that a run that writes none never loads libpng and zlib. Its one entry point is
// write_png; the version guards against a module left over from another build. The tests, the
// fuzzers and the window link the writer itself.
#pragma once

#include <string>

#include "platform/machine.h"

namespace vl {

inline constexpr const char* PngModuleFile = "valounari-png.so";
inline constexpr const char* PngEntryName = "valounari_png_write";
inline constexpr const char* PngVersionName = "valounari_png_version";

using PngEntry = bool (*)(const std::string& path, const Frame& frame, std::string* error);

}  // namespace vl
