// The host's side of the console for the window: standard output, whether it is redirected,
// the printer file. Game thread only.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace vl {

class HostConsole {
 public:
  explicit HostConsole(std::string printer_path);
  HostConsole(const HostConsole&) = delete;
  HostConsole& operator=(const HostConsole&) = delete;

  // Code-page-437 text to standard output, as UTF-8.
  void write(std::string_view cp437);
  // Standard input or output is a file or a pipe (not a terminal, /dev/null or a socket).
  bool redirected() const { return redirected_; }
  // To the printer file as UTF-8, if one was named (appended to: no earlier copy is lost). A
  // write that fails is said on standard error; the copies after it are dropped.
  void print(std::string_view cp437);
  // "path: reason" of the write that failed, or empty.
  const std::string& printer_error() const { return printer_error_; }

 private:
  std::string printer_path_;
  std::string printer_error_;
  bool redirected_ = false;
};

// Whether the file descriptor is a regular file or a pipe.
bool is_file_or_pipe(int fd);

}  // namespace vl
