#include "machines/web/key_log.h"

#include <algorithm>

#include "platform/key_script/key_script_writer.h"

namespace vl {

void KeyLog::add_line(MachineTime at, const std::string& line) {
  if (at > written_until_) (lines_ += wait_line(at - written_until_)) += '\n';
  written_until_ = std::max(written_until_, at);
  if (!line.empty()) (lines_ += line) += '\n';
}

void KeyLog::key_down(MachineTime at, const KeyEvent& event, bool swallowed,
                      std::optional<KeyPair> queued) {
  std::string line = key_script_line(event, swallowed, queued);
  // Ctrl+PrtSc acts at once and also goes into the queue, where it keeps its place unwritten.
  const bool handler_key = !handler_key_line(event).empty();
  if (queued) {
    in_queue_.push_back(handler_key ? std::string() : line);
    if (!handler_key) return;
  }
  if (!line.empty()) add_line(at, line);
}

void KeyLog::refused() {
  if (!in_queue_.empty()) in_queue_.pop_back();
}

void KeyLog::popped(MachineTime at) {
  if (in_queue_.empty()) return;
  const std::string line = std::move(in_queue_.front());
  in_queue_.pop_front();
  if (!line.empty()) add_line(at, line);
}

void KeyLog::cleared(int count) {
  for (; count > 0 && !in_queue_.empty(); --count) in_queue_.pop_front();
}

std::string KeyLog::script(MachineTime until) const {
  std::string text =
      "# Saved by the valounari page; replay with: valounari --headless --keys FILE\n" + lines_;
  if (until > written_until_) (text += wait_line(until - written_until_)) += '\n';
  return text;
}

}  // namespace vl
