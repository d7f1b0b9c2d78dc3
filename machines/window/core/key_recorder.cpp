#include "machines/window/core/key_recorder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/key_script/key_script_writer.h"

namespace vl {

KeyRecorder::~KeyRecorder() {
  if (file_ != nullptr) {
    std::fclose(file_);
    std::remove(temporary_.c_str());
  }
}

bool KeyRecorder::open(std::string* error) {
  std::string name = path_ + ".XXXXXX";
  const int fd = mkstemp(name.data());
  if (fd >= 0) {
    // The file gets the mode any new file would, not mkstemp's private one.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
  if (fd < 0 || (file_ = fdopen(fd, "wb")) == nullptr) {
    if (error != nullptr) *error = path_ + ": " + std::strerror(errno);
    if (fd >= 0) {
      close(fd);
      std::remove(name.c_str());
    }
    return false;
  }
  temporary_ = name;
  return true;
}

void KeyRecorder::key_down(MachineTime at, const KeyEvent& event, bool swallowed,
                           std::optional<KeyPair> queued) {
  std::string line = key_script_line(event, swallowed, queued);
  // The handler's requests act as they come. Ctrl+PrtSc also goes into the queue, where its
  // place is kept without a line of its own.
  const bool handler_key = !handler_key_line(event).empty();
  std::lock_guard lock(mutex_);
  if (queued) {
    in_queue_.push_back(handler_key ? std::string() : line);
    if (!handler_key) return;
  }
  if (!line.empty()) lines_.emplace_back(at, std::move(line));
}

void KeyRecorder::refused() {
  std::lock_guard lock(mutex_);
  if (!in_queue_.empty()) in_queue_.pop_back();
}

void KeyRecorder::popped(MachineTime at) {
  std::lock_guard lock(mutex_);
  if (in_queue_.empty()) return;
  std::string line = std::move(in_queue_.front());
  in_queue_.pop_front();
  if (!line.empty()) lines_.emplace_back(at, std::move(line));
}

void KeyRecorder::cleared(int count) {
  std::lock_guard lock(mutex_);
  for (; count > 0 && !in_queue_.empty(); --count) in_queue_.pop_front();
}

void KeyRecorder::closed(MachineTime at) {
  std::lock_guard lock(mutex_);
  lines_.emplace_back(at, std::string());
}

bool KeyRecorder::finish(std::string* error) {
  if (file_ == nullptr) return true;
  std::string text =
      "# Recorded by valounari --record; replay with: valounari --headless --keys FILE\n";
  if (redirected_) text += "redirected\n";
  {
    std::lock_guard lock(mutex_);
    // Two threads add lines, each in its own time order.
    std::stable_sort(lines_.begin(), lines_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    MachineTime last{};
    for (const auto& [at, line] : lines_) {
      if (at > last) text += wait_line(at - last) + "\n";
      last = std::max(last, at);
      if (!line.empty()) text += line + "\n";
    }
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), file_) == text.size() &&
                       std::fflush(file_) == 0 && fsync(fileno(file_)) == 0;
  const int write_errno = errno;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (written && closed && std::rename(temporary_.c_str(), path_.c_str()) == 0) return true;
  if (error != nullptr)
    *error = path_ + ": " + std::strerror(written && closed ? errno : write_errno);
  std::remove(temporary_.c_str());
  return false;
}

}  // namespace vl
