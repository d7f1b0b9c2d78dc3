// The window's shared module (valounari-window.so): the program opens it only when it shows the
// window, so that a headless run never loads SDL and the libraries under it. Its one entry
// point runs run_in_window; the version guards against a module left over from another build.
#pragma once

#include "machines/window/sdl/window_machine.h"
#include "platform/machine.h"

namespace vl {

inline constexpr const char* WindowModuleFile = "valounari-window.so";
inline constexpr const char* WindowEntryName = "valounari_window_run";
inline constexpr const char* WindowVersionName = "valounari_window_version";

using WindowEntry = int (*)(const Options& options, const WindowHost& host, WindowProgram program,
                            void* context);

}  // namespace vl
