#include "platform/output/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/output/replace_file.h"

namespace vl {
namespace {

// The temporary file being written, for the signal handler: a signal that ends the program
// must not leave it behind. One output is written at a time (the headless machine has one
// thread), so one slot is enough. The handler may only use async-signal-safe calls: it
// unlinks the name kept here and raises the signal again with its default action.
char pending_temporary[PATH_MAX];
volatile std::sig_atomic_t pending_armed = 0;

extern "C" void remove_temporary_and_end(int signal_number) {
  if (pending_armed) unlink(pending_temporary);
  // SA_RESETHAND has put the default action back: the program ends by the signal as before.
  raise(signal_number);
}

void install_signal_cleanup() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction old {};
    if (sigaction(signal_number, nullptr, &old) != 0) continue;
    // An ignored signal (nohup) or someone else's handler is left alone.
    if (old.sa_handler != SIG_DFL || (old.sa_flags & SA_SIGINFO) != 0) continue;
    struct sigaction action {};
    action.sa_handler = remove_temporary_and_end;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(signal_number, &action, nullptr);
  }
}

void arm(const std::string& temporary) {
  pending_armed = 0;
  std::memcpy(pending_temporary, temporary.c_str(), temporary.size() + 1);
  pending_armed = 1;
}

void disarm() {
  pending_armed = 0;
}

mode_t new_file_mode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

std::string directory_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string base_name_of(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)), target_(path_) {
  struct stat st {};
  const bool exists = stat(path_.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    // A device or a pipe has no old contents to keep and cannot be replaced by renaming.
    file_ = std::fopen(path_.c_str(), "wb");
    if (file_ == nullptr) fail_errno();
    return;
  }
  if (exists) {
    // A file the user may not write stays refused, as writing it in place would be.
    if (access(path_.c_str(), W_OK) != 0) {
      fail_errno();
      return;
    }
    // Through a symbolic link the file it points to is replaced, not the link.
    if (char* real = realpath(path_.c_str(), nullptr)) {
      target_ = real;
      std::free(real);
    }
  }
  temporary_ = directory_of(target_) + "/." + base_name_of(target_) + ".XXXXXX";
  if (temporary_.size() >= sizeof pending_temporary) {
    errno = ENAMETOOLONG;
    temporary_.clear();
    fail_errno();
    return;
  }
  install_signal_cleanup();
  // Armed before the file exists: the name is filled in by mkstemp before it creates the file.
  arm(temporary_);
  const int fd = mkstemp(pending_temporary);
  if (fd < 0) {
    disarm();
    temporary_.clear();
    fail_errno();
    return;
  }
  temporary_ = pending_temporary;
  // mkstemp makes the file private; the output gets the old file's mode, or the usual one.
  fchmod(fd, exists ? (st.st_mode & 07777) : new_file_mode());
  file_ = fdopen(fd, "wb");
  if (file_ == nullptr) {
    fail_errno();
    close(fd);
    discard();
  }
}

OutputFile::~OutputFile() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  discard();
}

void OutputFile::discard() {
  if (temporary_.empty()) return;
  unlink(temporary_.c_str());
  disarm();
  temporary_.clear();
}

void OutputFile::fail(std::string_view reason) {
  if (error_.empty()) error_ = path_ + ": " + std::string(reason);
}

void OutputFile::fail_errno() {
  fail(std::strerror(errno));
}

bool OutputFile::write(const void* data, std::size_t size) {
  if (!ok() || file_ == nullptr) return false;
  if (size != 0 && std::fwrite(data, 1, size, file_) != size) fail_errno();
  return ok();
}

bool OutputFile::commit() {
  if (file_ != nullptr) {
    if (std::fflush(file_) != 0 || std::ferror(file_)) fail_errno();
    if (std::fclose(file_) != 0) fail_errno();
    file_ = nullptr;
  }
  if (ok() && !temporary_.empty()) {
    if (const int failed = replace_file(temporary_, target_); failed == 0) {
      disarm();
      temporary_.clear();
    } else {
      errno = failed;
      fail_errno();
    }
  }
  discard();
  return ok();
}

bool write_output_file(const std::string& path, std::string_view bytes, std::string* error) {
  OutputFile file(path);
  file.write(bytes);
  if (file.commit()) return true;
  if (error != nullptr) *error = file.error();
  return false;
}

bool append_output_file(const std::string& path, std::string_view bytes, std::string* error) {
  auto fail = [&](int code) {
    if (error != nullptr) *error = path + ": " + std::strerror(code);
    return false;
  };
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return fail(errno);
  struct stat st {};
  const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  const off_t before = regular ? st.st_size : 0;
  std::size_t done = 0;
  int code = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      code = errno;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (code != 0 && regular) {
    // No half copy: the file goes back to what it held before.
    const int cut = ftruncate(fd, before);
    static_cast<void>(cut);  // nothing more can be done if even that fails
  }
  if (close(fd) != 0 && code == 0) code = errno;
  return code == 0 ? true : fail(code);
}

}  // namespace vl
