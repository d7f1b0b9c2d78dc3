#include "app/module_paths.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#if !defined(VL_MODULE_RELATIVE_DIR) || !defined(VL_MODULE_DIR) || !defined(VL_VERSION)
#error "the build names the version and where the modules are installed"
#endif

namespace vl {

namespace fs = std::filesystem;

std::vector<std::string> module_candidates(const char* file, const char* override_variable) {
  if (const char* named = std::getenv(override_variable); named != nullptr && *named)
    return {named};
  std::vector<std::string> paths;
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (!error) {
    const fs::path dir = program.parent_path();
    paths.push_back(dir / file);
    paths.push_back((dir / VL_MODULE_RELATIVE_DIR / file).lexically_normal());
  }
  paths.push_back(fs::path(VL_MODULE_DIR) / file);
  return paths;
}

OpenedModule open_module(const char* file, const char* override_variable,
                         const char* version_symbol, const char* entry_symbol, const char* what) {
  OpenedModule opened;
  opened.problem = "not found";
  for (const std::string& path : module_candidates(file, override_variable)) {
    opened.tried.push_back(path);
    std::error_code error;
    if (!fs::exists(path, error)) continue;
    // Never closed: the module's code (and, for the window, its threads and SDL's exit work)
    // may run until the program ends.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      opened.problem = dlerror();
      continue;
    }
    const auto* version = static_cast<const char*>(dlsym(module, version_symbol));
    void* entry = dlsym(module, entry_symbol);
    if (version == nullptr || entry == nullptr || std::strcmp(version, VL_VERSION) != 0) {
      opened.problem = path + " is not " + what + " of valounari " VL_VERSION;
      continue;
    }
    opened.entry = entry;
    return opened;
  }
  return opened;
}

}  // namespace vl
