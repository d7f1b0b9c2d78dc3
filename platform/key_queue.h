// The keyboard's type-ahead queue: (character code, scan code) pairs, oldest first.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

namespace vl {

struct KeyPair {
  std::uint8_t ch = 0;    // character code; 0 (or 0xE0 for grey keys) for an extended key
  std::uint8_t scan = 0;  // PC scan code as the keyboard services report it
  friend bool operator==(const KeyPair&, const KeyPair&) = default;
};

// Told of every key taken out of a queue, and of every emptying, on the thread that did it,
// after the queue's lock is released (the window's --record stamps keys as the game takes them).
class KeyQueueObserver {
 public:
  virtual void popped() = 0;
  virtual void cleared(int count) = 0;

 protected:
  ~KeyQueueObserver() = default;
};

// Holds 15 keys, as the PC's 16-slot ring does. A key pushed into a full queue is refused (the
// caller decides: the PC beeps and drops it, the headless machine holds the key back). Safe to
// fill from one thread while another takes keys.
class KeyQueue {
 public:
  static constexpr int Capacity = 15;

  bool push(KeyPair key);
  std::optional<KeyPair> pop();
  void clear();
  // A look without the lock: a key pushed or taken right after it is as if it came a moment
  // later. The program looks at every wait, so these cost a load.
  bool empty() const { return size() == 0; }
  bool full() const { return size() == Capacity; }
  int size() const { return count_.load(std::memory_order_acquire); }
  // Set once, before any thread uses the queue; nullptr (the default) tells no one.
  void set_observer(KeyQueueObserver* observer) { observer_ = observer; }

 private:
  KeyQueueObserver* observer_ = nullptr;
  mutable std::mutex mutex_;
  std::array<KeyPair, Capacity> keys_{};
  int head_ = 0;
  std::atomic<int> count_{0};  // changed under mutex_ only
};

}  // namespace vl
