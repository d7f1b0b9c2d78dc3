/*
 * Wraps a nonblocking eventfd counter that raise() adds to and wait() polls beside another
 * descriptor, then drains.
 */
#include "machines/window/core/wake_fd.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace vl {

WakeFd::WakeFd() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WakeFd::~WakeFd() {
  if (fd_ >= 0) close(fd_);
}

void WakeFd::raise() {
  const std::uint64_t one = 1;
  // A full counter is still raised; nothing else can fail here.
  [[maybe_unused]] const ssize_t n = write(fd_, &one, sizeof one);
}

void WakeFd::wait(int other_fd, int timeout_ms) {
  pollfd fds[2] = {{fd_, POLLIN, 0}, {other_fd, POLLIN, 0}};
  const nfds_t count = other_fd >= 0 ? 2 : 1;
  while (poll(fds, count, timeout_ms) < 0 && errno == EINTR) {
  }
  // One read resets the counter to zero, so three raises before it make one wake-up; with nothing
  // raised, it returns at once.
  std::uint64_t raised = 0;
  [[maybe_unused]] const ssize_t n = read(fd_, &raised, sizeof raised);
}

}  // namespace vl
