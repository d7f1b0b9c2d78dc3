// Where the program looks for one of its shared modules (the window, the PNG writer), and how
// it opens one.
#pragma once

#include <string>
#include <vector>

namespace vl {

// The file named by the environment variable `override_variable` when it is set and not empty;
// else `file` beside the program (the build tree), in the library directory it was installed
// to relative to the program, and at that directory's absolute path.
std::vector<std::string> module_candidates(const char* file, const char* override_variable);

struct OpenedModule {
  void* entry = nullptr;           // the entry point; nullptr when no candidate would do
  std::string problem;             // then why the last one that exists was refused
  std::vector<std::string> tried;  // every candidate looked at, in order
};

// Opens the first candidate that loads and whose `version_symbol` is this program's version,
// and looks up `entry_symbol` in it. The module stays loaded to the end of the run. `what`
// names the module in the refusal ("the window").
OpenedModule open_module(const char* file, const char* override_variable,
                         const char* version_symbol, const char* entry_symbol, const char* what);

}  // namespace vl
