// The program's write_png: libpng and zlib live in valounari-png.so, loaded at the first
// picture written, so that a run that writes none spends no start-up time on them.
#include <string>

#include "app/module_paths.h"
#include "platform/output/png_module.h"
#include "platform/output/png_writer.h"

namespace vl {
namespace {

struct PngModule {
  PngEntry entry = nullptr;
  std::string problem;  // why there is none
};

PngModule load_png_module() {
  const OpenedModule opened = open_module(PngModuleFile, "VALOUNARI_PNG_MODULE", PngVersionName,
                                          PngEntryName, "the PNG writer");
  PngModule found;
  found.entry = reinterpret_cast<PngEntry>(opened.entry);
  if (found.entry == nullptr) {
    std::string tried;
    for (const std::string& path : opened.tried) tried += tried.empty() ? path : ", " + path;
    found.problem = "cannot load the PNG writer: " + opened.problem + " (tried " + tried + ")";
  }
  return found;
}

}  // namespace

bool write_png(const std::string& path, const Frame& frame, std::string* error) {
  static const PngModule module = load_png_module();
  if (module.entry == nullptr) {
    if (error) *error = path + ": " + module.problem;
    return false;
  }
  const char* problem = nullptr;
  if (module.entry(path.c_str(), frame, &problem)) return true;
  if (error) *error = problem;
  return false;
}

}  // namespace vl
