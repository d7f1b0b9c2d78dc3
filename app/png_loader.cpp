/*
 * Loads the PNG module once, on the first call, and forwards every picture to its entry point; a
 * failed load is remembered with its reason and reported again on each later call.
 */
#include "app/png_loader.h"

#include <string>

#include "app/module_open.h"
#include "platform/output/png_module.h"

namespace vl {
namespace {

struct PngModule {
  PngEncoder entry = nullptr;
  std::string problem;  // why there is none
};

PngModule load_png_module() {
  const OpenedModule opened = open_module(PngModuleFile, "VALOUNARI_PNG_MODULE", PngVersionName,
                                          PngEntryName, "the PNG writer");
  PngModule found;
  found.entry = reinterpret_cast<PngEncoder>(opened.entry);
  if (found.entry == nullptr) {
    std::string tried;
    for (const std::string& path : opened.tried) tried += tried.empty() ? path : ", " + path;
    found.problem = "cannot load the PNG writer: " + opened.problem + " (tried " + tried + ")";
  }
  return found;
}

}  // namespace

bool program_png_encoder(const Frame& frame, const unsigned char** png, std::size_t* size,
                         const char** error) noexcept {
  // The static is initialised once, even with concurrent callers, and keeps problem alive, so the
  // pointer given through error stays valid after the return.
  static const PngModule module = load_png_module();
  if (module.entry == nullptr) {
    *error = module.problem.c_str();
    return false;
  }
  return module.entry(frame, png, size, error);
}

}  // namespace vl
