// The PNG encoder's shared module (valounari-png.so): the program opens it only when it writes a
// picture, so that a run that writes none never loads libpng and zlib. Its one entry point is
// the encoder, which writes no file: the program writes it (platform/output/png_file.h), so one
// end clean-up sees every file. The version guards against a module left over from another build.
#pragma once

#include "platform/output/png_file.h"

namespace vl {

inline constexpr const char* PngModuleFile = "valounari-png.so";
inline constexpr const char* PngEntryName = "valounari_png_encode";
inline constexpr const char* PngVersionName = "valounari_png_version";

}  // namespace vl
