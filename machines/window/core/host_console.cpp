#include "machines/window/core/host_console.h"

#include <sys/stat.h>

#include "platform/cp437.h"

namespace vl {

bool is_file_or_pipe(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return false;
  return S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode);
}

HostConsole::HostConsole(std::string printer_path)
    : printer_path_(std::move(printer_path)),
      redirected_(is_file_or_pipe(0) || is_file_or_pipe(1)) {}

HostConsole::~HostConsole() {
  if (printer_ != nullptr) std::fclose(printer_);
}

void HostConsole::write(std::string_view cp437) {
  const std::string utf8 = console_text_to_utf8(cp437);
  // A closed or full standard output loses the text but must not stop the program.
  if (std::fwrite(utf8.data(), 1, utf8.size(), stdout) == utf8.size()) std::fflush(stdout);
}

void HostConsole::print(std::string_view cp437) {
  if (printer_path_.empty() || printer_failed_) return;
  if (printer_ == nullptr) {
    printer_ = std::fopen(printer_path_.c_str(), "ab");
    if (printer_ == nullptr) {
      // Like a printer that is off: the copy is lost, the game goes on.
      std::perror(("valounari: printer " + printer_path_).c_str());
      printer_failed_ = true;
      return;
    }
  }
  // A file is read on this host, so it gets UTF-8 like the console.
  const std::string utf8 = console_text_to_utf8(cp437);
  std::fwrite(utf8.data(), 1, utf8.size(), printer_);
  std::fflush(printer_);
}

}  // namespace vl
