/*
 * A ring buffer whose writes happen under the mutex, while the atomic count also lets readers look
 * without it.
 */
#include "platform/key_queue.h"

namespace vl {

bool KeyQueue::push(KeyPair key) {
  std::lock_guard lock(mutex_);
  const int count = count_.load(std::memory_order_relaxed);
  if (count == Capacity) return false;
  // The first free slot, wrapping round: head 13 with 4 keys gives 17 % 15 = 2.
  keys_[static_cast<std::size_t>((head_ + count) % Capacity)] = key;
  count_.store(count + 1, std::memory_order_release);
  return true;
}

std::optional<KeyPair> KeyQueue::pop() {
  // The program polls an empty queue far more often than it finds a key.
  if (empty()) return std::nullopt;
  KeyPair key;
  {
    std::lock_guard lock(mutex_);
    const int count = count_.load(std::memory_order_relaxed);
    // Checked again under the lock, since another thread may have emptied the queue after the look
    // above.
    if (count == 0) return std::nullopt;
    key = keys_[static_cast<std::size_t>(head_)];
    head_ = (head_ + 1) % Capacity;
    count_.store(count - 1, std::memory_order_release);
  }
  if (observer_ != nullptr) observer_->popped();
  return key;
}

void KeyQueue::clear() {
  int removed = 0;
  {
    std::lock_guard lock(mutex_);
    removed = count_.load(std::memory_order_relaxed);
    head_ = 0;
    count_.store(0, std::memory_order_release);
  }
  // Clearing an already empty queue notifies no one.
  if (observer_ != nullptr && removed > 0) observer_->cleared(removed);
}

}  // namespace vl
