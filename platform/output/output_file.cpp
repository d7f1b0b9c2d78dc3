#include "platform/output/output_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/end_cleanup.h"
#include "platform/program_signals.h"
#include "platform/output/replace_file.h"

namespace vl {
namespace {

constexpr std::string_view HiddenSuffix = ".valounari-unfinished";
constexpr std::string_view VisibleSuffix = ".unfinished-";
// The longest name a directory entry may have, and what a temporary's name adds to the output's
// ("." and the suffix, "-" and six characters): a name that is legal stays usable.
constexpr std::size_t NameMax = 255;
constexpr std::size_t BaseRoom = NameMax - 1 - HiddenSuffix.size() - 7;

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

// Where `path` leads through its symbolic links, also when the last one points to nothing yet.
std::string follow_links(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    char to[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), to, sizeof to - 1);
    if (n <= 0) break;
    const std::string link(to, static_cast<std::size_t>(n));
    path = link.front() == '/' ? link : directory_of(path) + "/" + link;
  }
  return path;
}

// "-" and six characters that no other name made by this process at this time has.
std::string unique_suffix() {
  static unsigned counter = 0;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  unsigned long long value = static_cast<unsigned long long>(getpid()) * 2654435761u ^
                             static_cast<unsigned long long>(now.tv_nsec) ^ (++counter * 40503u);
  static constexpr char Digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string suffix = "-";
  for (int i = 0; i < 6; ++i, value /= 36) suffix += Digits[value % 36];
  return suffix;
}

// The ending signals held back while a temporary gets its name and is recorded for the end
// clean-up, so that a signal never finds a name that is not yet recorded.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal_number : EndingSignals) sigaddset(&set, signal_number);
    pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t old_;
};

// Whether the temporary `name` was left by a run that is gone: the file's writer holds a lock
// on it while it lives. If so it is removed, still locked, so that no one else takes it meanwhile.
bool remove_if_abandoned(const std::string& name) {
  const int fd = open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  struct stat st {};
  bool abandoned = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
                   flock(fd, LOCK_EX | LOCK_NB) == 0;
  // A file without permissions is one being made this very moment (see open_named), unless
  // it is old: its maker ended before it could lock it.
  if (abandoned && (st.st_mode & 07777) == 0 && std::time(nullptr) - st.st_ctime < 60)
    abandoned = false;
  if (abandoned) abandoned = unlink(name.c_str()) == 0 || errno == ENOENT;
  close(fd);
  return abandoned;
}

bool unnamed_files_can_be_linked() {
  // linkat gives an unnamed file its name through /proc without privileges.
  static const bool proc = access("/proc/self/fd", X_OK) == 0;
  return proc;
}

}  // namespace

OutputFile::OutputFile(std::string path, Temporary temporary)
    : path_(std::move(path)), target_(follow_links(path_)), kind_(temporary) {
  struct stat st {};
  const bool exists = stat(target_.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    // A device or a pipe has no old contents to keep and cannot be replaced by renaming.
    in_place_ = true;
    file_ = std::fopen(path_.c_str(), "wb");
    if (file_ == nullptr) fail_errno();
    return;
  }
  // A file the user may not write stays refused, as writing it in place would be.
  if (exists && access(target_.c_str(), W_OK) != 0) {
    fail_errno();
    return;
  }
  const mode_t mode = exists ? (st.st_mode & 07777) : new_file_mode();
  const std::string directory = directory_of(target_);
  if (kind_ == Temporary::unnamed) open_unnamed(directory, mode);
  if (file_ == nullptr && ok()) open_named(directory, base_name_of(target_), mode);
}

void OutputFile::open_unnamed(const std::string& directory, unsigned mode) {
#ifdef O_TMPFILE
  if (!unnamed_files_can_be_linked()) return;
  const int fd = open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  // Any failure (a file system without it, or the directory's own fault) goes the named way,
  // which reports the directory's fault as it always did.
  if (fd < 0) return;
  // The lock tells a later run that the name this file gets at commit() is in use.
  flock(fd, LOCK_EX | LOCK_NB);
  fchmod(fd, mode);
  file_ = fdopen(fd, "wb");
  if (file_ == nullptr) {
    close(fd);
    return;
  }
  unnamed_ = true;
#else
  static_cast<void>(directory);
  static_cast<void>(mode);
#endif
}

void OutputFile::open_named(const std::string& directory, const std::string& base, unsigned mode) {
  const std::string room = base.substr(0, BaseRoom);
  int fd = -1;
  if (kind_ == Temporary::visible) {
    // Kept by a crash: not recorded for the end clean-up and never taken over by a later run.
    std::string name = directory + "/" + room + std::string(VisibleSuffix) + "XXXXXX";
    fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
      fail_errno();
      return;
    }
    temporary_ = name;
  } else {
    const SignalsHeld held;
    const std::string fixed = directory + "/." + room + std::string(HiddenSuffix);
    // Made without permissions, locked, and only then given its mode: a later run never takes
    // a file whose maker is still there.
    bool taken = false;
    for (int attempt = 0; attempt < 2; ++attempt) {
      fd = open(fixed.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0);
      taken = fd < 0 && errno == EEXIST;
      if (!taken || !remove_if_abandoned(fixed)) break;
    }
    std::string name = fixed;
    if (taken) {
      // Another run writes the same file right now: a name of this run's own.
      name = fixed + "-XXXXXX";
      fd = mkostemp(name.data(), O_CLOEXEC);
    }
    if (fd < 0) {
      fail_errno();
      return;
    }
    flock(fd, LOCK_EX | LOCK_NB);
    temporary_ = name;
    cleanup_slot_ = end_cleanup().add(temporary_);
  }
  fchmod(fd, mode);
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
  end_cleanup().remove(cleanup_slot_);
  cleanup_slot_ = -1;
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

bool OutputFile::flush() {
  if (!ok() || file_ == nullptr) return false;
  if (std::fflush(file_) != 0) fail_errno();
  return ok();
}

bool OutputFile::rewind() {
  if (!ok() || file_ == nullptr || in_place_) return false;
  if (std::fflush(file_) != 0 || ftruncate(fileno(file_), 0) != 0 ||
      std::fseek(file_, 0, SEEK_SET) != 0)
    fail_errno();
  return ok();
}

bool OutputFile::commit() {
  if (file_ != nullptr) {
    if (std::fflush(file_) != 0 || std::ferror(file_)) fail_errno();
    if (ok() && unnamed_) {
      // The unnamed file gets the temporary's name only for the moment of the rename.
      const SignalsHeld held;
      const std::string fixed = directory_of(target_) + "/." +
                                base_name_of(target_).substr(0, BaseRoom) +
                                std::string(HiddenSuffix);
      const std::string from = "/proc/self/fd/" + std::to_string(fileno(file_));
      std::string name = fixed;
      auto link_as = [&](const std::string& as) {
        return linkat(AT_FDCWD, from.c_str(), AT_FDCWD, as.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0
                                                                                            : errno;
      };
      int code = link_as(name);
      if (code == EEXIST && remove_if_abandoned(fixed)) code = link_as(name);
      for (int attempt = 0; code == EEXIST && attempt < 100; ++attempt) {
        name = fixed + unique_suffix();
        code = link_as(name);
      }
      const int linked = code;
      errno = code;
      if (linked == 0) {
        temporary_ = name;
        cleanup_slot_ = end_cleanup().add(temporary_);
      } else {
        fail_errno();
      }
    }
    if (std::fclose(file_) != 0) fail_errno();
    file_ = nullptr;
  }
  if (ok() && !temporary_.empty()) {
    const SignalsHeld held;
    if (const int failed = replace_file(temporary_, target_); failed == 0) {
      end_cleanup().remove(cleanup_slot_);
      cleanup_slot_ = -1;
      temporary_.clear();
    } else {
      errno = failed;
      fail_errno();
    }
  }
  discard();
  return ok();
}

bool OutputFile::commit_as_new(const std::string& path) {
  if (!ok() || file_ == nullptr || in_place_) return false;
  if (std::fflush(file_) != 0 || std::ferror(file_)) {
    fail_errno();
    return false;
  }
  // A hard link takes the name only if it is free.
  const int linked =
      unnamed_ ? linkat(AT_FDCWD, ("/proc/self/fd/" + std::to_string(fileno(file_))).c_str(),
                        AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW)
               : link(temporary_.c_str(), path.c_str());
  if (linked != 0) {
    if (errno != EEXIST && error_.empty()) error_ = path + ": " + std::strerror(errno);
    return false;
  }
  if (std::fclose(file_) != 0 && error_.empty()) error_ = path + ": " + std::strerror(errno);
  file_ = nullptr;
  discard();
  return ok();
}

bool same_output_file(const std::string& a, const std::string& b) {
  const std::string to_a = follow_links(a), to_b = follow_links(b);
  struct stat sa {
  }, sb{};
  const bool a_there = stat(to_a.c_str(), &sa) == 0, b_there = stat(to_b.c_str(), &sb) == 0;
  if (a_there || b_there) {
    return a_there && b_there && S_ISREG(sa.st_mode) && S_ISREG(sb.st_mode) &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  }
  // Neither is there yet: one file if the same name in the same folder.
  if (base_name_of(to_a) != base_name_of(to_b)) return false;
  if (to_a == to_b) return true;
  struct stat da {
  }, db{};
  return stat(directory_of(to_a).c_str(), &da) == 0 && stat(directory_of(to_b).c_str(), &db) == 0 &&
         da.st_dev == db.st_dev && da.st_ino == db.st_ino;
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
