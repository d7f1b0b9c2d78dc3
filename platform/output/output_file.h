// One output file, written whole or not at all. The bytes go to a temporary file beside it,
// renamed into place only once complete, so a full disk, an error or a signal never leaves a
// half-written file and never costs the file of that name from an earlier run. Errors read
// "path: reason".
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace vl {

class OutputFile {
 public:
  // Opens the temporary file; a path that names no regular file (a terminal, a pipe,
  // /dev/null) is written directly. A failure shows in ok() and error().
  explicit OutputFile(std::string path);
  // Without commit(), the temporary file is removed and the old file stays.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  const std::string& path() const { return path_; }

  // The stream to write to (for libraries that take one); null when opening failed.
  std::FILE* stream() { return file_; }
  bool write(const void* data, std::size_t size);
  bool write(std::string_view bytes) { return write(bytes.data(), bytes.size()); }
  // Records the first failure, as "path: reason".
  void fail(std::string_view reason);
  // Closes the file and renames it into place; false, with error(), when any step failed.
  bool commit();

 private:
  void fail_errno();
  void discard();

  std::string path_;       // as the user named it
  std::string target_;     // the file the temporary replaces (a symbolic link's target)
  std::string temporary_;  // empty when writing in place
  std::FILE* file_ = nullptr;
  std::string error_;
};

// The whole of `bytes` as the file `path`; false with "path: reason" in `error`.
bool write_output_file(const std::string& path, std::string_view bytes, std::string* error);

// `bytes` added at the end of `path`, created when missing. On failure the file is cut back to
// what it held before, so no partial copy is left; false with "path: reason" in `error`.
bool append_output_file(const std::string& path, std::string_view bytes, std::string* error);

}  // namespace vl
