// The entry points of valounari-window.so; everything else in the module stays hidden.
#include "machines/window/window_module.h"

#include <type_traits>

#ifndef VL_VERSION
#error "VL_VERSION names the program's version"
#endif

extern "C" {

__attribute__((visibility("default"))) extern const char valounari_window_version[];
const char valounari_window_version[] = VL_VERSION;

__attribute__((visibility("default"))) int valounari_window_run(
    const vl::Options& options, const vl::WindowHost& host,
    const std::function<int(vl::Machine&)>& program) {
  return vl::run_in_window(options, host, program);
}

}  // extern "C"

// The loader takes the address by name; this keeps the two in step.
static_assert(std::is_same_v<decltype(&valounari_window_run), vl::WindowEntry>);
