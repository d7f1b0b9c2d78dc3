// The browser machine: the page's canvas, its key events and Web Audio, over WebAssembly.
//
// One thread: the browser's. The program runs until it waits; every wait goes through one
// imported call that unwinds to the browser (Asyncify) and is resumed by the page when a key
// arrives, the deadline passes (the next tone tick, a delay's end, the sound wanting samples) or
// the page closes. After each wake the machine reads the clock, runs the tone ticks that fell
// due (each stamped with its own time), hands the keys to the keyboard handler and the queue, and
// renders the sound up to its time. So keys, ticks and handler never run beside the program, as
// on the headless machine, and machine time stands still while the program runs.
//
// Machine time is the page's clock: Web Audio's clock while sound runs (what the player hears
// is what the machine renders, a fixed lead later), performance.now() before the first gesture
// lets sound start, or when the audio clock stalls; it never goes backwards.
//
// A run of short delays (the title's counted ones) is taken a frame at a time: quiet_until()
// promises a frame in which no key is delivered, the keys pressed meanwhile wait in the page's
// queue for the delay that ends after it, and the program sleeps once for the frame's delays.
// Watching a script, the promise lasts until the script's next step, as on the headless machine.
//
// Watching a key script, the keys come from the script instead (ReplayFeed, by the rules the
// window's --replay follows), each wait's deadline is also the script's next step, and the page's
// clock is paced: faster, slower or standing still while the replay is held.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machines/web/browser_keys.h"
#include "machines/web/key_log.h"
#include "machines/web/shown_picture.h"
#include "machines/web/sound_bursts.h"
#include "machines/web/watched_script.h"
#include "platform/delay_deadline.h"
#include "platform/key_script/key_script.h"
#include "platform/key_script/replay_feed.h"
#include "platform/machine.h"

namespace vl {

// The key script the page offers to watch, read (watched_script.h); nullopt when it offers
// none, or with `rejected` set when it cannot be played, the page told why.
std::optional<KeyScript> take_offered_script(bool* rejected);

class WebMachine final : public Machine, private KeyQueueObserver {
 public:
  // `replay`: the key script to play instead of the player's keys, or null.
  explicit WebMachine(const KeyScript* replay = nullptr);
  ~WebMachine();
  WebMachine(const WebMachine&) = delete;
  WebMachine& operator=(const WebMachine&) = delete;

  // --- Machine ---
  MachineTime now() const override { return now_; }
  void wait(WaitFor why) override;
  void delay(MachineTime duration) override;
  MachineTime quiet_until() override;
  bool enter_display() override;
  void present(const Frame& frame) override {
    frame_ = &frame;
    dirty_ = true;
  }
  void restore_display() override;
  void set_input_handler(InputHandler* handler) override { handler_ = handler; }
  KeyQueue& key_queue() override { return queue_; }
  void speaker_off() override;
  void start_tone_clock(ToneClockListener* listener) override;
  void stop_tone_clock() override { listener_ = nullptr; }
  void console_write(std::string_view cp437) override;
  // A replay counts what its script says, so that it shows what the run it replays showed.
  bool console_redirected() const override { return replay_ && replay_redirected_; }
  void bell() override;
  void printer_write(std::string_view cp437) override;
  std::optional<std::string> environment(const char*) const override { return std::nullopt; }
  void show_program_state(bool held, bool printer_echo) override;

  // Tells the page that the program ended with `status`.
  void finish(int status);
  // The keys of the game so far as a key script, lasting until now.
  std::string key_script() const { return keys_played_.script(now_ - origin_); }
  // The page held or let go the replay: the title says so.
  void set_replay_held(bool held);

 private:
  void speaker_on(std::uint16_t divisor);
  // `page_events` false: the page's keys and its close stay in its queue and do not end the
  // sleep.
  void sleep(std::optional<MachineTime> deadline, bool key_idle, bool page_events = true);
  void pump(bool page_events = true);
  // A delay's time up to `deadline`: a sleep, or only the pump when the clock is past it.
  void pass_to(MachineTime deadline, bool page_events);
  void take_events();
  void deliver(const PcKey& key);
  void show_picture();
  void replay_wait(WaitFor why);
  void replay_delay(MachineTime duration);
  bool replay_steps(ReplayFeed::Waiting waiting);
  void replay_step(const KeyScript::Step& step);
  void show_title();
  std::optional<MachineTime> sound_deadline() const;
  void sound_change(SpeakerChange change);
  // --- KeyQueueObserver: the game took a key at the machine's time ---
  void popped() override { keys_played_.popped(now_ - origin_); }
  void cleared(int count) override { keys_played_.cleared(count); }

  MachineTime now_{};
  MachineTime origin_{};  // machine time when the program started: a script's zero
  KeyLog keys_played_;
  DelayDeadline delay_deadline_;
  // What quiet_until() last promised: a delay ending before it leaves the page's keys queued.
  MachineTime quiet_until_ = MachineTime::min();
  bool closing_ = false;
  InputHandler* handler_ = nullptr;
  KeyQueue queue_;
  BrowserKeyReader reader_;

  ToneClockListener* listener_ = nullptr;
  MachineTime next_tick_at_{};

  const Frame* frame_ = nullptr;
  bool dirty_ = false;
  ShownPicture shown_;
  std::string last_text_;  // the screen's text when the display was given back

  SoundBursts sound_;

  // Watching: the script's steps, and what the title shows.
  std::unique_ptr<ReplayFeed> replay_;
  bool replay_redirected_ = false;
  bool replay_held_ = false;
  bool held_ = false;
  bool printer_echo_ = false;
};

}  // namespace vl
