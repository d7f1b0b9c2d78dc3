// The entry points of valounari-png.so; everything else in the module stays hidden.
#include "platform/output/png_module.h"

#include <exception>
#include <string>
#include <type_traits>

#include "platform/output/png_writer.h"

#ifndef VL_VERSION
#error "VL_VERSION names the program's version"
#endif

extern "C" {

__attribute__((visibility("default"))) extern const char valounari_png_version[];
const char valounari_png_version[] = VL_VERSION;

__attribute__((visibility("default"))) bool valounari_png_write(const char* path,
                                                                const vl::Frame& frame,
                                                                const char** error) noexcept {
  thread_local std::string message;
  try {
    message.clear();
    if (vl::write_png(path, frame, &message)) return true;
  } catch (const std::exception& e) {
    message = std::string(path) + ": " + e.what();
  } catch (...) {
    message.clear();
  }
  *error = message.empty() ? "the PNG writer failed" : message.c_str();
  return false;
}

}  // extern "C"

// The loader takes the address by name; this keeps the two in step.
static_assert(std::is_same_v<decltype(&valounari_png_write), vl::PngEntry>);
