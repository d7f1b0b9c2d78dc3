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
  KeyPair key;
  {
    std::lock_guard lock(mutex_);
    if (count_ == 0) return std::nullopt;
    key = keys_[static_cast<std::size_t>(head_)];
    head_ = (head_ + 1) % Capacity;
    --count_;
  }
  if (observer_ != nullptr) observer_->popped();
  return key;
}

void KeyQueue::clear() {
  int removed = 0;
  {
    std::lock_guard lock(mutex_);
    removed = count_;
    head_ = 0;
    count_ = 0;
  }
  if (observer_ != nullptr && removed > 0) observer_->cleared(removed);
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
