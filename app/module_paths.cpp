#include "app/module_paths.h"

#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#if !defined(VL_MODULE_RELATIVE_DIR) || !defined(VL_MODULE_DIR)
#error "the build names where the modules are installed"
#endif

namespace vl {

// Plain POSIX calls and string work rather than std::filesystem: linking it brings in the C++
// streams and locales, whose thousands of relocated tables every start would pay for.
namespace {

// The folder of the running program, without a trailing slash ("" at the root); false when
// the kernel does not say.
bool program_folder(std::string* folder) {
  char target[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", target, sizeof target);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) return false;
  const std::string_view path(target, static_cast<std::size_t>(length));
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return false;
  folder->assign(path.substr(0, slash));
  return true;
}

// `folder` (absolute, with no "." or ".." in it, as the kernel names the program) followed by
// the relative path `relative`, its "." and ".." taken away as the path is read.
std::string join_relative(std::string folder, std::string_view relative) {
  while (!relative.empty()) {
    const std::size_t slash = relative.find('/');
    const std::string_view part = relative.substr(0, slash);
    relative = slash == std::string_view::npos ? std::string_view() : relative.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      folder.erase(std::min(folder.size(), folder.rfind('/')));
    } else {
      folder += '/';
      folder += part;
    }
  }
  return folder;
}

}  // namespace

std::vector<std::string> module_candidates(const char* file, const char* override_variable) {
  if (const char* named = override_variable ? std::getenv(override_variable) : nullptr;
      named != nullptr && *named)
    return {named};
  std::vector<std::string> paths;
  const auto add = [&paths](std::string path) {
    // The program installed among its modules finds them beside it and at the installed path.
    if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
  };
  if (std::string folder; program_folder(&folder)) {
    add(folder + '/' + file);
    add(join_relative(folder, VL_MODULE_RELATIVE_DIR) + '/' + file);
  }
  add(std::string(VL_MODULE_DIR) + '/' + file);
  return paths;
}

}  // namespace vl
