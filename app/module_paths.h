// Where the program looks for the files installed beside it: its shared modules (the window, the
// PNG writer) and, in the build linked whole, the program that opens the window.
#pragma once

#include <string>
#include <vector>

namespace vl {

// The file named by the environment variable `override_variable` (when not null) when it is
// set and not empty; else `file` beside the program (the build tree), in the library directory
// it was installed to relative to the program, and at that directory's absolute path.
std::vector<std::string> module_candidates(const char* file, const char* override_variable);

}  // namespace vl
