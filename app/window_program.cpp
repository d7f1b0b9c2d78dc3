#include "app/window_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "app/module_paths.h"
#include "app/window_missing.h"
#include "platform/exit_status.h"

namespace vl {

int run_window_program(char** argv) {
  std::string problem = "not found";
  const std::vector<std::string> tried = module_candidates(WindowProgramFile, nullptr);
  for (const std::string& path : tried) {
    execv(path.c_str(), argv);
    if (errno != ENOENT && errno != ENOTDIR) problem = path + ": " + std::strerror(errno);
  }
  say_no_window(problem, tried);
  return InternalFailureStatus;
}

}  // namespace vl
