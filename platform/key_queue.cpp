#include "platform/key_queue.h"

namespace vl {

bool KeyQueue::push(KeyPair key) {
  std::lock_guard lock(mutex_);
  if (count_ == Capacity) return false;
  keys_[static_cast<std::size_t>((head_ + count_) % Capacity)] = key;
  ++count_;
  return true;
}

std::optional<KeyPair> KeyQueue::pop() {
  std::lock_guard lock(mutex_);
  if (count_ == 0) return std::nullopt;
  KeyPair key = keys_[static_cast<std::size_t>(head_)];
  head_ = (head_ + 1) % Capacity;
  --count_;
  return key;
}

void KeyQueue::clear() {
  std::lock_guard lock(mutex_);
  head_ = 0;
  count_ = 0;
}

bool KeyQueue::empty() const {
  return size() == 0;
}
bool KeyQueue::full() const {
  return size() == Capacity;
}

int KeyQueue::size() const {
  std::lock_guard lock(mutex_);
  return count_;
}

}  // namespace vl
