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

#include "platform/sdl/window_module.h"

#if !defined(VL_VERSION) || !defined(VL_WINDOW_MODULE_RELATIVE_DIR) || \
    !defined(VL_WINDOW_MODULE_DIR)
#error "the build names the version and where the window module is installed"
#endif

namespace vl {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> module_candidates() {
  if (const char* file = std::getenv("VALOUNARI_WINDOW_MODULE"); file != nullptr && *file)
    return {file};
  std::vector<std::string> paths;
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (!error) {
    const fs::path dir = program.parent_path();
    paths.push_back(dir / WindowModuleFile);
    paths.push_back((dir / VL_WINDOW_MODULE_RELATIVE_DIR / WindowModuleFile).lexically_normal());
  }
  paths.push_back(fs::path(VL_WINDOW_MODULE_DIR) / WindowModuleFile);
  return paths;
}

}  // namespace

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
  for (const std::string& path : module_candidates()) {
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
