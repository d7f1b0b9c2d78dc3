// How the program opens one of its shared modules.
#pragma once

#include <string>
#include <vector>

namespace vl {

struct OpenedModule {
  void* entry = nullptr;           // the entry point; nullptr when no candidate would do
  std::string problem;             // then why the last one that exists was refused
  std::vector<std::string> tried;  // every candidate looked at, in order
};

// Opens the first of module_candidates(file, override_variable) that loads and whose
// `version_symbol` is this program's version, and looks up `entry_symbol` in it. The module
// stays loaded to the end of the run. `what` names the module in the refusal ("the window").
OpenedModule open_module(const char* file, const char* override_variable,
                         const char* version_symbol, const char* entry_symbol, const char* what);

}  // namespace vl
