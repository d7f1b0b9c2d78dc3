// The PNG encoder's shared module (valounari-png.so): the program opens it only when it writes a
// picture, so that a run that writes none never loads libpng and zlib. Its one entry point is
// the encoder (a PngEncoder, which throws nothing and hands over nothing to free: the program
// may carry a C++ run-time of its own); it writes no file, the program does
// (platform/output/png_file.h). The version guards against a module left over from another
// build.
#pragma once

#include "platform/output/png_file.h"

namespace vl {

inline constexpr const char* PngModuleFile = "valounari-png.so";
inline constexpr const char* PngEntryName = "valounari_png_encode";
inline constexpr const char* PngVersionName = "valounari_png_version";

}  // namespace vl
