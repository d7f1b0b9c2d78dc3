#include "app/window_program.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "app/module_paths.h"
#include "app/version_note.h"
#include "app/window_missing.h"
#include "platform/exit_status.h"
#include "valounari_version.h"

namespace vl {
namespace {

// Why the program open at `fd` is not this program's twin, or "" when it is.
std::string refusal(int fd, const std::string& path) {
  if (access(path.c_str(), X_OK) != 0) return path + ": " + std::strerror(errno);
  const VersionNote note = read_version_note(fd);
  if (!note.program) return path + ": " + std::strerror(ENOEXEC);
  if (!note.found || note.version != VL_VERSION)
    return path + " is not the window program of valounari " VL_VERSION;
  return "";
}

}  // namespace

int run_window_program(char** argv) {
  std::string problem = "not found";
  const std::vector<std::string> tried = module_candidates(WindowProgramFile, nullptr);
  for (const std::string& path : tried) {
    // The file checked is the file executed: the same descriptor, never the path again.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      if (errno != ENOENT && errno != ENOTDIR) problem = path + ": " + std::strerror(errno);
      continue;
    }
    problem = refusal(fd, path);
    if (problem.empty()) {
      fexecve(fd, argv, environ);
      problem = path + ": " + std::strerror(errno);
    }
    close(fd);
  }
  say_no_window(problem, tried);
  return InternalFailureStatus;
}

}  // namespace vl
