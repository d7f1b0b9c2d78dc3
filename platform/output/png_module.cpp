// The entry points of valounari-png.so; everything else in the module stays hidden.
#include "platform/output/png_module.h"

#include <type_traits>

#include "platform/output/png_writer.h"

#ifndef VL_VERSION
#error "VL_VERSION names the program's version"
#endif

extern "C" {

__attribute__((visibility("default"))) extern const char valounari_png_version[];
const char valounari_png_version[] = VL_VERSION;

__attribute__((visibility("default"))) bool valounari_png_encode(const vl::Frame& frame,
                                                                 const unsigned char** png,
                                                                 std::size_t* size,
                                                                 const char** error) noexcept {
  return vl::encode_png(frame, png, size, error);
}

}  // extern "C"

// The loader takes the address by name; this keeps the two in step.
static_assert(std::is_same_v<decltype(&valounari_png_encode), vl::PngEncoder>);
