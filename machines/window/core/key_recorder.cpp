#include "machines/window/core/key_recorder.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace vl {
namespace {

constexpr std::string_view RecordingHeader =
    "# Recorded by valounari --record; replay with: valounari --headless --keys FILE\n";

}  // namespace

KeyRecorder::KeyRecorder(std::string path) : path_(std::move(path)) {}

KeyRecorder::~KeyRecorder() = default;

bool KeyRecorder::open(std::string* error) {
  // A name of its own beside the file, kept by a crash with what was played so far; the old
  // recording stays until the game ends.
  file_ = std::make_unique<OutputFile>(path_, OutputFile::Temporary::visible);
  file_->write(RecordingHeader);
  if (file_->flush()) return true;
  if (error != nullptr) *error = file_->error();
  file_.reset();
  return false;
}

void KeyRecorder::add_line(MachineTime at, std::string line) {
  // In the order the lines come, each written at once: sorted again at the end (two threads
  // add lines, each in its own time order).
  if (file_ != nullptr) {
    std::string text;
    append_step(&text, &written_until_, at, line);
    if (!text.empty() && file_->write(text)) file_->flush();
  }
  lines_.emplace_back(at, std::move(line));
}

void KeyRecorder::key_down(MachineTime at, const KeyEvent& event, bool swallowed,
                           std::optional<KeyPair> queued) {
  std::lock_guard lock(mutex_);
  if (std::string line = played_.key_down(event, swallowed, queued); !line.empty())
    add_line(at, std::move(line));
}

void KeyRecorder::refused() {
  std::lock_guard lock(mutex_);
  played_.refused();
}

void KeyRecorder::popped(MachineTime at) {
  std::lock_guard lock(mutex_);
  if (std::string line = played_.popped(); !line.empty()) add_line(at, std::move(line));
}

void KeyRecorder::cleared(int count) {
  std::lock_guard lock(mutex_);
  played_.cleared(count);
}

void KeyRecorder::closed(MachineTime at) {
  std::lock_guard lock(mutex_);
  add_line(at, std::string());
}

void KeyRecorder::note_redirected() {
  std::lock_guard lock(mutex_);
  if (redirected_) return;
  redirected_ = true;
  // Told before the first key: the line goes right after the header.
  if (file_ != nullptr && file_->write("redirected\n")) file_->flush();
}

bool KeyRecorder::finish(std::string* error) {
  if (file_ == nullptr) return true;
  {
    std::lock_guard lock(mutex_);
    const auto earlier = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (!std::is_sorted(lines_.begin(), lines_.end(), earlier) && file_->rewind()) {
      std::stable_sort(lines_.begin(), lines_.end(), earlier);
      std::string text(RecordingHeader);
      if (redirected_) text += "redirected\n";
      MachineTime last{};
      for (const auto& [at, line] : lines_) append_step(&text, &last, at, line);
      file_->write(text);
    }
  }
  // On the disk before it takes the old recording's place.
  if (file_->flush() && file_->stream() != nullptr && fsync(fileno(file_->stream())) != 0 &&
      errno != EINVAL)
    file_->fail(std::strerror(errno));
  const bool done = file_->commit();
  if (!done && error != nullptr) *error = file_->error();
  file_.reset();
  return done;
}

}  // namespace vl
