// The PNG writer's shared module (valounari-png.so): the program opens it only when it writes a
// picture, so that a run that writes none never loads libpng and zlib. Its one entry point is
// write_png; the version guards against a module left over from another build. The tests, the
// fuzzers and the window link the writer itself.
//
// The program may carry a C++ run-time of its own, so the entry point throws nothing and hands
// over nothing to free: on failure *error points to the module's message, which stays as it is
// until the thread's next call.
#pragma once

#include "platform/machine.h"

namespace vl {

inline constexpr const char* PngModuleFile = "valounari-png.so";
inline constexpr const char* PngEntryName = "valounari_png_write";
inline constexpr const char* PngVersionName = "valounari_png_version";

using PngEntry = bool (*)(const char* path, const Frame& frame, const char** error) noexcept;

}  // namespace vl
