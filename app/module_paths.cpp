#include "app/module_paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#if !defined(VL_MODULE_RELATIVE_DIR) || !defined(VL_MODULE_DIR)
#error "the build names where the modules are installed"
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

}  // namespace vl
