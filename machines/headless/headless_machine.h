// The deterministic machine: a virtual clock, keys from a script, outputs kept for files.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/key_script/key_script.h"
#include "platform/machine.h"
#include "platform/output/png_file.h"
#include "platform/speaker_change.h"

namespace vl {

class HeadlessMachine final : public Machine {
 public:
  explicit HeadlessMachine(KeyScript script = {}, bool redirected = false);

  // --- Machine ---
  MachineTime now() const override { return now_; }
  void wait(WaitFor why) override;
  void delay(MachineTime duration) override;
  MachineTime quiet_until() override;
  bool enter_display() override;
  void present(const Frame& frame) override { live_frame_ = &frame; }
  void restore_display() override;
  void set_input_handler(InputHandler* handler) override {
    not_from_callback("set_input_handler");
    handler_ = handler;
  }
  KeyQueue& key_queue() override { return queue_; }
  void speaker_off() override;
  void start_tone_clock(ToneClockListener* listener) override;
  void stop_tone_clock() override;
  void console_write(std::string_view cp437) override;
  bool console_redirected() const override { return redirected_; }
  void bell() override;
  void printer_write(std::string_view cp437) override { printer_ += cp437; }
  std::optional<std::string> environment(const char* name) const override;
  // Nothing shows the held state or the printer copy here; the tests read them from the runtime.
  void show_program_state(bool, bool) override {}

  // --- for the command line and tests ---
  void set_environment(const std::string& name, const std::string& value) {
    environment_[name] = value;
  }
  void set_display_available(bool available) { display_available_ = available; }
  // Console text goes to the host's standard output as UTF-8 when set (the command line).
  void set_echo_console(bool echo) { echo_console_ = echo; }
  // Whether the last picture is copied when the display is restored (the default), for a
  // screenshot or the screen text written after the run; a run that writes neither spares the
  // copy (75 fresh pages of memory).
  void set_keep_last_picture(bool keep) { keep_last_picture_ = keep; }
  // What encodes the pictures of `snap` lines and the screenshot; without one they fail.
  void set_png_encoder(PngEncoder encode) { png_encoder_ = encode; }
  PngEncoder png_encoder() const { return png_encoder_; }

  // The picture shown now (while the display is on) or the last one before it was restored
  // (null then unless kept).
  const Frame* last_frame() const {
    if (live_frame_ != nullptr) return live_frame_;
    return saved_frame_ ? &*saved_frame_ : nullptr;
  }
  // last_frame(), or a blank picture where there is none (what a snap or screenshot shows).
  const Frame& picture() const;
  bool display_on() const { return display_on_; }
  const std::vector<SpeakerChange>& speaker_log() const { return speaker_log_; }
  const std::string& console_output() const { return console_; }  // code-page-437 bytes
  const std::string& printer_output() const { return printer_; }
  bool tone_clock_running() const { return tone_listener_ != nullptr; }
  // Number of wait() calls so far, by the machine's count (for tests of idling).
  std::size_t wait_calls() const { return wait_calls_; }
  // Errors met while writing snap files; empty when all went well.
  const std::vector<std::string>& output_errors() const { return output_errors_; }

 private:
  // What the script's next step is, once its `wait` lines are consumed: known whenever the
  // cursor moves, as the program asks at every wait and every tone tick.
  enum class Next : std::uint8_t {
    end,         // the script is used up
    press,       // a press that is held back while the queue is full
    free_press,  // a press that needs no room in the queue (needs_room)
    idle,
    snap,
  };

  void speaker_on(std::uint16_t divisor);
  void settle_script();
  // When the script's next press or snap can happen, or Never when it cannot while the
  // program waits so. (Not an optional: this is asked at every wait and tick, and a plain
  // number stays in a register.)
  static constexpr MachineTime Never = MachineTime::max();
  MachineTime next_script_time(bool key_wait) const {
    switch (next_) {
      case Next::end:
        return Never;
      // `idle` happens once the program waits for a key with nothing in the queue.
      case Next::idle:
        if (!(key_wait && queue_.empty())) return Never;
        break;
      // A held program swallows the key that releases it, so that key needs no room.
      case Next::press:
        if (queue_.full() && !held_wait_) return Never;
        break;
      case Next::free_press:
      case Next::snap:
        break;
    }
    return next_key_at_ > now_ ? next_key_at_ : now_;
  }
  void advance_to(MachineTime target, MachineTime key_at, bool key_wait, bool one_key);
  void find_quiet_time();
  void run_script_event();
  void deliver(const KeyScript::Step& item);
  void tick();
  // The ticks due before `limit` (one at least), up to the first that is not quiet.
  void run_ticks_before(MachineTime limit);
  // What a tick wants done, at now().
  void apply(const ToneTick& done);
  // Throws std::logic_error when a callback calls `call` (a broken contract, see machine.h).
  void not_from_callback(const char* call) const {
    if (in_callback_) [[unlikely]]
      called_from_callback(call);
  }
  [[noreturn]] static void called_from_callback(const char* call);
  struct CallbackScope {
    explicit CallbackScope(HeadlessMachine& machine) : machine_(machine) {
      machine_.in_callback_ = true;
    }
    ~CallbackScope() { machine_.in_callback_ = false; }
    CallbackScope(const CallbackScope&) = delete;
    CallbackScope& operator=(const CallbackScope&) = delete;
    HeadlessMachine& machine_;
  };
  [[noreturn]] void close();

  KeyScript script_;           // its cursor is the next line to happen, past any `wait`
  KeyScript::Step next_step_;  // the step at the cursor, unless next_ is Next::end
  Next next_ = Next::end;
  MachineTime next_key_at_{};  // when the next press, snap or idle is due
  bool held_wait_ = false;     // the program waits, held, for the key that releases it
  // A delay ending before quiet_until_ has nothing to do (while the queue stays full, if set).
  MachineTime quiet_until_ = MachineTime::min();
  bool quiet_while_full_ = false;
  MachineTime now_{};
  bool redirected_ = false;
  bool display_available_ = true;
  bool display_on_ = false;
  bool closing_ = false;
  bool echo_console_ = false;
  bool keep_last_picture_ = true;
  InputHandler* handler_ = nullptr;
  bool in_callback_ = false;  // an input handler or tone tick is running
  KeyQueue queue_;
  const Frame* live_frame_ = nullptr;
  std::optional<Frame> saved_frame_;
  ToneClockListener* tone_listener_ = nullptr;
  MachineTime next_tick_at_{};
  std::vector<SpeakerChange> speaker_log_;
  std::string console_;
  std::string printer_;
  std::map<std::string, std::string> environment_;
  std::vector<std::string> output_errors_;
  PngEncoder png_encoder_ = nullptr;
  std::size_t wait_calls_ = 0;
};

}  // namespace vl
