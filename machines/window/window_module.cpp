// The entry points of valounari-window.so; everything else in the module stays hidden.
#include "machines/window/window_module.h"

#include <cstdio>
#include <exception>
#include <type_traits>

#include "platform/exit_status.h"

#ifndef VL_VERSION
#error "VL_VERSION names the program's version"
#endif

extern "C" {

__attribute__((visibility("default"))) extern const char valounari_window_version[];
const char valounari_window_version[] = VL_VERSION;

__attribute__((visibility("default"))) int valounari_window_run(const vl::Options& options,
                                                                const vl::WindowHost& host,
                                                                vl::WindowProgram program,
                                                                void* context) {
  // Nothing may be thrown into the program, which may have a C++ run-time of its own.
  try {
    return vl::run_in_window(options, host, program, context);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "valounari: internal failure: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "valounari: internal failure: unknown exception\n");
  }
  return vl::InternalFailureStatus;
}

}  // extern "C"

// The loader takes the address by name; this keeps the two in step.
static_assert(std::is_same_v<decltype(&valounari_window_run), vl::WindowEntry>);
