/*
 * Plays a key script against machine time. settle() folds waits into due_ so that the cursor rests
 * on a press, idle, snap or the end; next_time() judges whether that step can happen, and take()
 * hands it out and settles again.
 */
#include "platform/key_script/replay_feed.h"

#include <algorithm>
#include <utility>

namespace vl {

ReplayFeed::ReplayFeed(KeyScript script) : script_(std::move(script)) {
  settle();
}

void ReplayFeed::settle() {
  while (!script_.at_end() && script_.kind() == KeyScript::Kind::wait) {
    due_ += script_.step().wait;
    script_.advance();
  }
  needs_room_ = !script_.at_end() && script_.kind() == KeyScript::Kind::press &&
                needs_room(script_.step().chord);
  held_back_ = false;
}

MachineTime ReplayFeed::next_time(const Waiting& waiting, const KeyQueue& queue) const {
  if (script_.at_end()) return Never;
  switch (script_.kind()) {
    case KeyScript::Kind::idle:
      if (!(waiting.for_key && waiting.first && queue.empty())) return Never;
      break;
    case KeyScript::Kind::press:
      if (needs_room_ && queue.full() && !waiting.held) return Never;
      break;
    case KeyScript::Kind::snap:
    case KeyScript::Kind::wait:  // consumed by settle()
      break;
  }
  return due_ <= waiting.until ? due_ : Never;
}

std::optional<KeyScript::Step> ReplayFeed::take(MachineTime now, const Waiting& waiting,
                                                const KeyQueue& queue) {
  const MachineTime at = next_time(waiting, queue);
  if (at == Never || at > now) {
    // Remembers a step already due but blocked, so that its moment becomes the later look that
    // takes it.
    if (!script_.at_end() && due_ <= now) held_back_ = true;
    return std::nullopt;
  }
  const KeyScript::Step step = script_.step();
  // An idle's moment is the wait it answered.
  const bool waited = held_back_ || step.kind == KeyScript::Kind::idle;
  // A press due at 100 ms but blocked until 130 happened at 130, so a following 50 ms wait ends at
  // 180; merely looked at late, it ends at 150.
  const MachineTime happened = waited ? std::max(now, due_) : due_;
  script_.advance();
  // Must precede settle(), which adds the following waits to due_.
  due_ = happened;
  settle();
  return step;
}

}  // namespace vl
