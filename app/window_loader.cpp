#include "app/window_loader.h"

#include <dlfcn.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/module_paths.h"
#include "platform/sdl/window_module.h"

#ifndef VL_VERSION
#error "the build names the version"
#endif

namespace vl {

namespace fs = std::filesystem;

int open_window(const WindowOptions& options, const std::function<int(Machine&)>& program) {
  // The window takes SIGINT, SIGTERM and SIGHUP as the closing of the window, on a thread of its
  // own (platform/sdl/end_signals.h). Blocked from here on, before SDL loads and starts threads,
  // one that comes early waits for that thread instead of killing the program.
  sigset_t end_signals;
  sigemptyset(&end_signals);
  sigaddset(&end_signals, SIGINT);
  sigaddset(&end_signals, SIGTERM);
  sigaddset(&end_signals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &end_signals, nullptr);
  std::string problem = "not found";
  std::string tried;
  for (const std::string& path : module_candidates(WindowModuleFile, "VALOUNARI_WINDOW_MODULE")) {
    tried += "\n  " + path;
    std::error_code error;
    if (!fs::exists(path, error)) continue;
    // Kept loaded to the end: the window's threads and SDL's atexit work live in it.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      problem = dlerror();
      continue;
    }
    const auto* version = static_cast<const char*>(dlsym(module, WindowVersionName));
    auto entry = reinterpret_cast<WindowEntry>(dlsym(module, WindowEntryName));
    if (version == nullptr || entry == nullptr || std::strcmp(version, VL_VERSION) != 0) {
      problem = path + " is not the window of valounari " VL_VERSION;
      continue;
    }
    return entry(options, program);
  }
  std::fprintf(stderr,
               "valounari: cannot open the window: %s; tried:%s\n"
               "valounari: --headless runs without it\n",
               problem.c_str(), tried.c_str());
  return WindowMissingStatus;
}

}  // namespace vl
