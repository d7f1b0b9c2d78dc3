// The program's write_png: libpng and zlib live in valounari-png.so, loaded at the first
// picture written, so that a run that writes none spends no start-up time on them.
#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/module_paths.h"
#include "platform/headless/png_module.h"
#include "platform/headless/png_writer.h"

#ifndef VL_VERSION
#error "the build names the version"
#endif

namespace vl {
namespace {

struct PngModule {
  PngEntry entry = nullptr;
  std::string problem;  // why there is none
};

PngModule load_png_module() {
  PngModule found;
  std::string problem = "not found";
  std::string tried;
  for (const std::string& path : module_candidates(PngModuleFile, "VALOUNARI_PNG_MODULE")) {
    tried += tried.empty() ? path : ", " + path;
    std::error_code error;
    if (!std::filesystem::exists(path, error)) continue;
    // Kept loaded to the end of the run.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      problem = dlerror();
      continue;
    }
    const auto* version = static_cast<const char*>(dlsym(module, PngVersionName));
    auto entry = reinterpret_cast<PngEntry>(dlsym(module, PngEntryName));
    if (version == nullptr || entry == nullptr || std::strcmp(version, VL_VERSION) != 0) {
      problem = path + " is not the PNG writer of valounari " VL_VERSION;
      continue;
    }
    found.entry = entry;
    return found;
  }
  found.problem = "cannot load the PNG writer: " + problem + " (tried " + tried + ")";
  return found;
}

}  // namespace

bool write_png(const std::string& path, const Frame& frame, std::string* error) {
  static const PngModule module = load_png_module();
  if (module.entry == nullptr) {
    if (error) *error = path + ": " + module.problem;
    return false;
  }
  return module.entry(path, frame, error);
}

}  // namespace vl
