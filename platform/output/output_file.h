// One output file, written whole or not at all. The bytes go to a temporary file beside it,
// renamed into place only once complete, so a full disk, an error or a signal never leaves a
// half-written file and never costs the file of that name from an earlier run. Errors read
// "path: reason".
//
// The temporary has no name where the file system allows (O_TMPFILE): whatever ends the program,
// even SIGKILL or a power cut, it leaves nothing. Elsewhere it is ".NAME.valounari-unfinished",
// removed by the end clean-up at a signal (platform/end_cleanup.h), and for what no handler can
// catch, removed by the next run that writes NAME once the run that made it is gone.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace vl {

class OutputFile {
 public:
  enum class Temporary {
    unnamed,  // the usual: no name while it is written, where the file system allows
    hidden,   // the named ".NAME.valounari-unfinished" at once
    // "NAME.unfinished-XXXXXX", kept by a crash with what was written so far (the recording
    // of a game, which a crash must not cost); removed by the destructor without commit().
    visible,
  };

  // Opens the temporary file; a path that names no regular file (a terminal, a pipe,
  // /dev/null) is written directly. A symbolic link, dangling or not, is followed: its target
  // is replaced. A failure shows in ok() and error().
  explicit OutputFile(std::string path, Temporary temporary = Temporary::unnamed);
  // Without commit(), the temporary file is removed and the old file stays.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  const std::string& path() const { return path_; }
  // The file that commit() replaces: the path, or where its symbolic links lead.
  const std::string& target() const { return target_; }
  // The temporary's name, empty while it has none (unnamed, or writing in place).
  const std::string& temporary_name() const { return temporary_; }

  // The stream to write to (for libraries that take one); null when opening failed.
  std::FILE* stream() { return file_; }
  bool write(const void* data, std::size_t size);
  bool write(std::string_view bytes) { return write(bytes.data(), bytes.size()); }
  // What was written so far, out to the file now (for a crash to keep).
  bool flush();
  // Starts the contents again from nothing; false when writing in place (a pipe cannot).
  bool rewind();
  // Records the first failure, as "path: reason".
  void fail(std::string_view reason);
  // Closes the file and renames it into place; false, with error(), when any step failed.
  bool commit();
  // Instead of commit(): gives the finished file the name `path` only if no file has it, never
  // replacing one. False and still ok() when the name is taken (another may be tried); false
  // with "path: reason" in error() when anything else failed.
  bool commit_as_new(const std::string& path);

 private:
  void fail_errno();
  void open_unnamed(const std::string& directory, unsigned mode);
  void open_named(const std::string& directory, const std::string& base, unsigned mode);
  void discard();

  std::string path_;       // as the user named it
  std::string target_;     // the file the temporary replaces (a symbolic link's target)
  std::string temporary_;  // empty when unnamed or writing in place
  Temporary kind_;
  bool in_place_ = false;
  bool unnamed_ = false;
  int cleanup_slot_ = -1;
  std::FILE* file_ = nullptr;
  std::string error_;
};

// Whether `a` and `b` name one regular file, existing or yet to be made: by name, through
// symbolic links and hard links (device and inode). Devices and pipes are never one file here:
// writing both in place loses nothing that was there.
bool same_output_file(const std::string& a, const std::string& b);

// The whole of `bytes` as the file `path`; false with "path: reason" in `error`.
bool write_output_file(const std::string& path, std::string_view bytes, std::string* error);

// `bytes` added at the end of `path`, created when missing. On failure the file is cut back to
// what it held before, so no partial copy is left; false with "path: reason" in `error`.
bool append_output_file(const std::string& path, std::string_view bytes, std::string* error);

}  // namespace vl
