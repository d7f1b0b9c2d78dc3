#include "machines/headless/headless_machine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>

#include "platform/cp437.h"
#include "platform/output/png_file.h"
#include "platform/pc_keyboard.h"

namespace vl {

HeadlessMachine::HeadlessMachine(KeyScript script, bool redirected)
    : script_(std::move(script)), redirected_(redirected) {
  settle_script();
}

// Consumes the script's `wait` lines up to its next press, snap or idle, and notes what that
// is. A wait counts from the moment the line before it happened.
void HeadlessMachine::settle_script() {
  while (!script_.at_end() && script_.kind() == KeyScript::Kind::wait) {
    next_key_at_ += script_.step().wait;
    script_.advance();
  }
  if (script_.at_end()) {
    next_ = Next::end;
    return;
  }
  next_step_ = script_.step();
  switch (next_step_.kind) {
    case KeyScript::Kind::press:
      next_ = needs_room(next_step_.chord) ? Next::press : Next::free_press;
      break;
    case KeyScript::Kind::idle:
      next_ = Next::idle;
      break;
    case KeyScript::Kind::snap:
    case KeyScript::Kind::wait:  // consumed above
      next_ = Next::snap;
      break;
  }
}

const Frame& HeadlessMachine::picture() const {
  // Static rather than on the stack, where it would cost a whole picture of fresh pages (and
  // the sanitizers' clearing of their guard memory) at every call; not const, so that it is
  // zeroed memory rather than 300 KiB of zeros in the program's file.
  static Frame blank;
  return live_frame_ != nullptr ? *live_frame_ : saved_frame_ ? *saved_frame_ : blank;
}

void HeadlessMachine::deliver(const KeyScript::Step& item) {
  if (item.kind == KeyScript::Kind::idle) return;
  if (item.kind == KeyScript::Kind::snap) {
    const std::string path(item.file);
    std::string error;
    if (!write_png(path, picture(), png_encoder_, &error))
      output_errors_.push_back("line " + std::to_string(item.line) + ": " + error);
    return;
  }
  press_chord(item.chord, queue_, [this](const KeyEvent& event) {
    if (handler_ == nullptr) return false;
    CallbackScope scope(*this);
    return handler_->on_key(event);
  });
}

// The callbacks run inside wait() and delay() and must not call the machine back (machine.h).
// The window would deadlock or race on it; this machine, which every test runs, says so.
void HeadlessMachine::called_from_callback(const char* call) {
  throw std::logic_error(std::string("Machine::") + call +
                         " called from an input handler or a tone tick");
}

void HeadlessMachine::tick() {
  now_ = next_tick_at_;
  next_tick_at_ += TonePeriod;
  const ToneTick done = [&] {
    CallbackScope scope(*this);
    return tone_listener_->on_tone_tick();
  }();
  apply(done);
}

void HeadlessMachine::apply(const ToneTick& done) {
  if (const std::optional<SpeakerChange> change = speaker_change(done, now_))
    speaker_log_.push_back(*change);
  if (done.stop_clock) tone_listener_ = nullptr;
}

void HeadlessMachine::run_ticks_before(MachineTime limit) {
  // The ticks at next_tick_at_, one period apart, that come before `limit`.
  const auto due = (limit - next_tick_at_ - MachineTime{1}) / TonePeriod + 1;
  const ToneClockListener::Run run = [&] {
    CallbackScope scope(*this);
    return tone_listener_->on_tone_ticks(
        static_cast<int>(std::min<decltype(due)>(due, std::numeric_limits<int>::max())));
  }();
  // Only the last tick of a run can have changed anything: the others were quiet.
  now_ = next_tick_at_ + (run.ticks - 1) * TonePeriod;
  next_tick_at_ = now_ + TonePeriod;
  apply(run.last);
}

// Runs every tick and script event due up to `target`, in time order (a tick before a key due
// at the same moment), and leaves the clock at `target`. `key_at` is next_script_time(key_wait)
// at the start.
void HeadlessMachine::advance_to(MachineTime target, MachineTime key_at, bool key_wait,
                                 bool one_key) {
  // A tick touches neither the queue nor the script, so when the script's next step happens
  // changes only with a script event, or with the end of a key wait.
  for (;;) {
    const bool tick_due = tone_listener_ != nullptr && next_tick_at_ <= target;
    const bool key_due = key_at <= target;
    const bool ticks = tick_due && (!key_due || next_tick_at_ <= key_at);
    if (ticks) {
      tick();
    } else if (key_due) {
      now_ = key_at;
      run_script_event();
      if (one_key) break;
    } else {
      break;
    }
    // Once something has happened the program has not yet waited again, so an `idle` key
    // must wait for its next key wait.
    if (!ticks || key_wait) key_at = next_script_time(false);
    key_wait = false;
  }
  if (now_ < target) now_ = target;
}

void HeadlessMachine::run_script_event() {
  quiet_until_ = MachineTime::min();
  const KeyScript::Step item = next_step_;
  script_.advance();
  next_key_at_ = now_;
  settle_script();
  deliver(item);
}

[[noreturn]] void HeadlessMachine::close() {
  if (!closing_) {
    closing_ = true;
    if (handler_ != nullptr) {
      CallbackScope scope(*this);
      handler_->on_close_request();
    }
  }
  throw MachineClosed{};
}

void HeadlessMachine::wait(WaitFor why) {
  not_from_callback("wait");
  ++wait_calls_;
  if (closing_) throw MachineClosed{};
  const bool key_wait = waits_for_key(why);
  held_wait_ = why == WaitFor::held;
  const MachineTime key_at = next_script_time(key_wait);
  // Most waits, a tone's: the next ticks come before anything in the script, and are all that
  // happens in this wait (advance_to would run them one by one). Quiet ticks change nothing the
  // program looks at, so the wait runs on to the first that does, or to the script's next event.
  if (tone_listener_ != nullptr && next_tick_at_ < key_at) {
    run_ticks_before(key_at);
    return;
  }
  // Nothing left to happen: the run ends as if the window had been closed.
  if (key_at == Never) close();
  // A held program looks at each key on its own: the first one releases it, the next ones
  // reach the queue as they would from a real keyboard.
  advance_to(key_at, key_at, key_wait, why == WaitFor::held);
}

void HeadlessMachine::delay(MachineTime duration) {
  not_from_callback("delay");
  if (closing_) throw MachineClosed{};
  held_wait_ = false;
  const MachineTime target = now_ + duration;
  // The common case, thousands of times in the title: no tone clock, and nothing in the script
  // can happen before the delay is over.
  if (tone_listener_ == nullptr) {
    if (target >= quiet_until_ || (quiet_while_full_ && !queue_.full())) find_quiet_time();
    if (target < quiet_until_) {
      if (now_ < target) now_ = target;
      return;
    }
  }
  advance_to(target, next_script_time(false), false, false);
}

MachineTime HeadlessMachine::quiet_until() {
  not_from_callback("quiet_until");
  if (closing_ || tone_listener_ != nullptr) return now_;
  if (now_ >= quiet_until_ || (quiet_while_full_ && !queue_.full())) find_quiet_time();
  return quiet_until_;
}

// Until when nothing in the script can happen during a delay, as long as the script does not
// move on: not before its next step is due; not while that is a press that needs room in the
// full queue (the program takes no key during a delay); never while `idle` is next (it happens
// only in a wait) or the script is used up.
void HeadlessMachine::find_quiet_time() {
  quiet_while_full_ = false;
  if (next_ == Next::end || next_ == Next::idle) {
    quiet_until_ = MachineTime::max();
  } else if (next_ == Next::press && queue_.full()) {
    quiet_until_ = MachineTime::max();
    quiet_while_full_ = true;
  } else {
    quiet_until_ = next_key_at_;
  }
}

bool HeadlessMachine::enter_display() {
  if (!display_available_) return false;
  display_on_ = true;
  return true;
}

void HeadlessMachine::restore_display() {
  if (live_frame_ != nullptr && keep_last_picture_) saved_frame_ = *live_frame_;
  live_frame_ = nullptr;
  display_on_ = false;
}

void HeadlessMachine::speaker_on(std::uint16_t divisor) {
  speaker_log_.push_back({now_, SpeakerChange::Kind::on, divisor});
}

void HeadlessMachine::speaker_off() {
  speaker_log_.push_back({now_, SpeakerChange::Kind::off, 0});
}

void HeadlessMachine::bell() {
  speaker_log_.push_back({now_, SpeakerChange::Kind::bell, 0});
}

void HeadlessMachine::start_tone_clock(ToneClockListener* listener) {
  not_from_callback("start_tone_clock");
  tone_listener_ = listener;
  next_tick_at_ = now_ + TonePeriod;
}

void HeadlessMachine::stop_tone_clock() {
  not_from_callback("stop_tone_clock");
  tone_listener_ = nullptr;
}

void HeadlessMachine::console_write(std::string_view cp437) {
  console_ += cp437;
  if (echo_console_) {
    std::string utf8 = console_text_to_utf8(cp437);
    // A closed or full standard output loses the text but must not stop the program.
    if (std::fwrite(utf8.data(), 1, utf8.size(), stdout) == utf8.size()) std::fflush(stdout);
  }
}

std::optional<std::string> HeadlessMachine::environment(const char* name) const {
  auto it = environment_.find(name);
  if (it == environment_.end()) return std::nullopt;
  return it->second;
}

}  // namespace vl
