// A key script played in real time (the window's --replay, the page's watching), by the rules of
// the headless machine, so that a watched script shows the pictures the headless machine shows.
//   - a `wait` counts from the moment the step before it happened;
//   - a press that needs room waits while the type-ahead queue is full (unless the program is
//     held: the key that lets it go takes no room);
//   - `idle` happens once the program waits for a key with the queue empty, only as the first
//     thing of that wait;
//   - a snap happens at its moment, wherever the program is.
// The machine asks at every wait and delay, from the thread that runs the program; nothing here is
// shared between threads.
#pragma once

#include <optional>

#include "platform/key_queue.h"
#include "platform/key_script/key_script.h"
#include "platform/machine.h"

namespace vl {

class ReplayFeed {
 public:
  static constexpr MachineTime Never = MachineTime::max();

  // How the program waits when it asks.
  struct Waiting {
    bool for_key = false;       // waits_for_key(): the only place `idle` happens
    bool held = false;          // the held program's wait: a press needs no room
    bool first = true;          // nothing has happened yet in this wait
    MachineTime until = Never;  // a delay's end: nothing after it happens in this delay
  };

  explicit ReplayFeed(KeyScript script);

  // When the next step may happen for a program waiting so; Never when it cannot (the script
  // is used up, `idle` outside a key wait, a press while the queue is full).
  MachineTime next_time(const Waiting& waiting, const KeyQueue& queue) const;
  // The next step when it is due at `now`; its moment counts as `now` only when it had to wait
  // for the program (idle, a full queue), else as the time it was due, so that late looks never
  // add up.
  std::optional<KeyScript::Step> take(MachineTime now, const Waiting& waiting,
                                      const KeyQueue& queue);
  // Nothing is left to happen.
  bool used_up() const { return script_.at_end(); }

  // Takes every step that answers one look of the program, handing each to `run` (which
  // presses it or writes its snap); `now()` is the machine's time. A wait answers the steps of
  // one moment, as the headless machine's does; a held program looks at each key on its own; a
  // delay takes all that fall in it. Whether any step was taken.
  template <typename Now, typename Run>
  bool take_due(Now&& now, Waiting waiting, const KeyQueue& queue, Run&& run) {
    bool any = false;
    for (;;) {
      const MachineTime at = next_time(waiting, queue);
      const std::optional<KeyScript::Step> step = take(now(), waiting, queue);
      if (!step) return any;
      run(*step);
      any = true;
      if (waiting.held) return true;
      waiting.first = false;
      if (waiting.until == Never) waiting.until = at;
    }
  }

 private:
  void settle();

  KeyScript script_;
  MachineTime due_{};        // when the step at the cursor is due by the script's waits
  bool needs_room_ = false;  // the step at the cursor is a press that needs room
  bool held_back_ = false;   // it was due once but could not happen then
};

}  // namespace vl
