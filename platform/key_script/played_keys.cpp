#include "platform/key_script/played_keys.h"

#include <algorithm>

#include "platform/key_script/key_script_writer.h"

namespace vl {

std::string PlayedKeys::key_down(const KeyEvent& event, bool swallowed,
                                 std::optional<KeyPair> queued) {
  std::string line = key_script_line(event, swallowed, queued);
  // The handler's requests act as they come. Ctrl+PrtSc also goes into the queue, where its
  // place is kept without a line of its own.
  const bool handler_key = !handler_key_line(event).empty();
  if (queued) {
    in_queue_.push_back(handler_key ? std::string() : line);
    if (!handler_key) return {};
  }
  return line;
}

void PlayedKeys::refused() {
  if (!in_queue_.empty()) in_queue_.pop_back();
}

std::string PlayedKeys::popped() {
  if (in_queue_.empty()) return {};
  std::string line = std::move(in_queue_.front());
  in_queue_.pop_front();
  return line;
}

void PlayedKeys::cleared(int count) {
  for (; count > 0 && !in_queue_.empty(); --count) in_queue_.pop_front();
}

void append_step(std::string* script, MachineTime* until, MachineTime at, std::string_view line) {
  if (at > *until) (*script += wait_line(at - *until)) += '\n';
  *until = std::max(*until, at);
  if (!line.empty()) (*script += line) += '\n';
}

}  // namespace vl
