/*
 * Walks the candidate paths until one loads, matches this build's version and has the entry
 * symbol. Success shows in entry alone, since problem keeps its last text even then.
 */
#include "app/module_open.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstring>

#include "app/module_paths.h"

#ifndef VL_VERSION
#error "the build names the version"
#endif

namespace vl {

OpenedModule open_module(const char* file, const char* override_variable,
                         const char* version_symbol, const char* entry_symbol, const char* what) {
  OpenedModule opened;
  opened.problem = "not found";
  for (const std::string& path : module_candidates(file, override_variable)) {
    opened.tried.push_back(path);
    struct stat status {};
    // A path that does not exist leaves problem alone, so the reason an earlier file was refused
    // still reaches the caller.
    if (stat(path.c_str(), &status) != 0) continue;
    // Never closed: the module's code (and, for the window, its threads and SDL's exit work)
    // may run until the program ends.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      opened.problem = dlerror();
      continue;
    }
    // The symbol's address is read as the text itself, so a module has to export a char array, not
    // a pointer to one.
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
