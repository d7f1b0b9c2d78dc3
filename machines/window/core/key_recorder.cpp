#include "machines/window/core/key_recorder.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/key_script/key_script_writer.h"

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
    if (at > written_until_) text = wait_line(at - written_until_) + "\n";
    written_until_ = std::max(written_until_, at);
    if (!line.empty()) text += line + "\n";
    if (!text.empty() && file_->write(text)) file_->flush();
  }
  lines_.emplace_back(at, std::move(line));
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
  if (!line.empty()) add_line(at, std::move(line));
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
  if (!line.empty()) add_line(at, std::move(line));
}

void KeyRecorder::cleared(int count) {
  std::lock_guard lock(mutex_);
  for (; count > 0 && !in_queue_.empty(); --count) in_queue_.pop_front();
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
      for (const auto& [at, line] : lines_) {
        if (at > last) text += wait_line(at - last) + "\n";
        last = std::max(last, at);
        if (!line.empty()) text += line + "\n";
      }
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
