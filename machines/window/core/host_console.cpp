#include "machines/window/core/host_console.h"

#include <sys/stat.h>

#include "platform/cp437.h"
#include "platform/output/output_file.h"

namespace vl {

bool is_file_or_pipe(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return false;
  return S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode);
}

HostConsole::HostConsole(std::string printer_path)
    : printer_path_(std::move(printer_path)),
      redirected_(is_file_or_pipe(0) || is_file_or_pipe(1)) {}

void HostConsole::write(std::string_view cp437) {
  const std::string utf8 = console_text_to_utf8(cp437);
  // A closed or full standard output loses the text but must not stop the program.
  if (std::fwrite(utf8.data(), 1, utf8.size(), stdout) == utf8.size()) std::fflush(stdout);
}

void HostConsole::print(std::string_view cp437) {
  if (printer_path_.empty() || !printer_error_.empty()) return;
  // A file is read on this host, so it gets UTF-8 like the console. Each piece is added whole
  // or not at all, as the headless machine adds its copy.
  std::string error;
  if (append_output_file(printer_path_, console_text_to_utf8(cp437), &error)) return;
  // Like a printer that is off: the copy is lost from here on and the game goes on; the player
  // is told now, and the program's status says it at the end.
  printer_error_ = error;
  const std::string line = "valounari: " + error + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace vl
