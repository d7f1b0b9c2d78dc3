// The window machine. Threads:
//   main   SDL: events, keys (the keyboard handler runs here), the window and its picture;
//   game   the program; every Machine call comes from here unless noted;
//   sound  the audio callback (or a timer thread when muted): machine time and tone ticks.
// Each protocol between them is a piece of its own, testable without SDL:
//   DrawingBatch     when the game's drawing is handed over: as it waits, whole;
//   FrameHandover    the game thread's newest picture, taken by the main thread;
//   MainThreadCalls  the game thread asks the main thread to open and close the window;
//   WakeCounter      keys, ticks, the clock and closing wake the game from wait() and delay();
//   SoundClock       machine time and the tone ticks, off the audio device or a timer.
// What is left here is SDL's side: events, keys and the view, on the main thread.
#include "machines/window/sdl/window_machine.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "machines/window/core/drawing_batch.h"
#include "machines/window/core/end_signals.h"
#include "machines/window/core/frame_handover.h"
#include "machines/window/core/host_console.h"
#include "machines/window/core/key_recorder.h"
#include "machines/window/core/latency_log.h"
#include "machines/window/core/main_thread_calls.h"
#include "machines/window/core/sound_clock.h"
#include "machines/window/core/terminal_keys.h"
#include "machines/window/core/wake_counter.h"
#include "machines/window/core/wake_fd.h"
#include "machines/window/sdl/gamepad_reader.h"
#include "machines/window/sdl/held_keys.h"
#include "machines/window/sdl/key_reader.h"
#include "machines/window/sdl/screenshot.h"
#include "machines/window/sdl/sdl_audio_device.h"
#include "machines/window/sdl/video_start.h"
#include "machines/window/sdl/window_view.h"
#include "machines/window/sdl/x11_watch.h"
#include "platform/delay_deadline.h"
#include "platform/exit_status.h"
#include "platform/key_script/replay_feed.h"
#include "platform/output/png_file.h"
#include "platform/pc_codes.h"
#include "platform/pc_keyboard.h"
#include "platform/program_title.h"
#include "platform/stand_in_keys.h"

namespace vl {
namespace {

using Steady = std::chrono::steady_clock;

// How long a read of the terminal (the key prompt with no window) waits before it looks at the
// close again. wait() and delay() need no such cap: every key, tick, clock step they wait for and
// the close wake them (WakeCounter).
constexpr auto TerminalReadCap = std::chrono::milliseconds(20);
// How much longer than the time left a delay sleeps when the sound stream's callback is to wake
// it: the stream's time runs up to a block behind the wall clock.
constexpr std::chrono::nanoseconds StreamGuard = std::chrono::milliseconds(50);
// The longest that the game's drawing goes unseen while it draws on without waiting: about a
// refresh of a 60 Hz display.
constexpr auto LongestUnseenDrawing = std::chrono::milliseconds(16);
// How often the main thread pumps SDL's events while a gamepad is open.
constexpr int GamepadPollMs = 8;

class WindowMachine final : public WindowPort, private KeyQueueObserver {
 public:
  // `replay`: the script of --replay, or null.
  WindowMachine(const Options& options, PngEncoder encode_png, bool video_ok, bool events_ok,
                KeyRecorder* recorder, const KeyScript* replay)
      : options_(options),
        encode_png_(encode_png),
        recorder_(recorder),
        video_ok_(video_ok),
        events_ok_(events_ok),
        clock_(options.mute ? nullptr : make_sdl_audio_device(options.volume),
               [this](bool ticked) { ticked ? wake_.count_tick() : wake_.time_moved(); }),
        console_(options.printer),
        calls_([this] { post_wake(); }) {
    if (events_ok_) wake_event_ = SDL_RegisterEvents(1);
    if (events_ok_) gamepad_.start();  // on the main thread, which pumps its events
    // With no window the key prompt's key can only come from the terminal, if there is one.
    if (!video_ok_ && TerminalKeys::available()) terminal_ = std::make_unique<TerminalKeys>();
    if (recorder_ != nullptr) queue_.set_observer(this);
    if (replay != nullptr) {
      replay_ = std::make_unique<ReplayFeed>(*replay);
      replay_redirected_ = replay->redirected();
      clock_.set_pace(options.replay_speed);
    }
  }
  // The sound thread calls back into this object: stop it before any member goes.
  ~WindowMachine() override { clock_.stop(); }

  std::string start_clock() { return clock_.start(); }

  // --- Machine (game thread); none of them throws, so a failure ends the program here ---
  bool closing() const noexcept override { return wake_.closing(); }
  MachineTime now() const noexcept override { return clock_.now(); }
  void wait(WaitFor why) noexcept override;
  void delay(MachineTime duration) noexcept override;
  bool enter_display() noexcept override { return calls_.call(MainThreadCalls::Call::enter); }
  void present(const Frame& frame) noexcept override;
  void restore_display() noexcept override {
    // A replay's snaps after the end still show the last picture.
    if (replay_ && shown_frame_ != nullptr) kept_frame_ = std::make_unique<Frame>(*shown_frame_);
    shown_frame_ = nullptr;
    hand_over_drawing();  // the picture kept after the end is the last one drawn
    calls_.call(MainThreadCalls::Call::restore);
  }
  void set_input_handler(InputHandler* handler) noexcept override {
    if (handler == nullptr && terminal_) terminal_->restore();
    std::lock_guard lock(handler_mutex_);
    handler_ = handler;
  }
  KeyQueue& key_queue() noexcept override { return queue_; }
  void speaker_off() noexcept override { clock_.change(SpeakerChange::Kind::off); }
  void start_tone_clock(ToneClockListener* listener) noexcept override {
    clock_.start_tone_clock(listener);
  }
  void stop_tone_clock() noexcept override { clock_.stop_tone_clock(); }
  void console_write(std::string_view cp437) noexcept override { console_.write(cp437); }
  // No window and no terminal: nothing could answer the key prompt, so it is left out.
  // A replay counts what its script says, whatever its own standard output is, so that it shows
  // what the run it replays showed.
  bool console_redirected() const noexcept override {
    if (replay_) return replay_redirected_;
    return console_.redirected() || (!video_ok_ && !terminal_);
  }
  void bell() noexcept override { clock_.change(SpeakerChange::Kind::bell); }
  void printer_write(std::string_view cp437) noexcept override { console_.print(cp437); }
  // A printer copy that could not be written, as the headless machine reports it: status 2.
  bool printer_failed() const { return !console_.printer_error().empty(); }
  void show_program_state(bool held, bool printer_echo) noexcept override {
    const int bits = (held ? 1 : 0) | (printer_echo ? 2 : 0);
    int old = state_.load();
    while (!state_.compare_exchange_weak(old, (old & 4) | bits)) {
    }
    post_wake();
  }
  std::optional<std::string> environment(const char* name) const noexcept override {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  }

  // --- the program's thread ---
  void program_finished();
  // --- the signal thread ---
  void signal_close() {
    signalled_.store(true);
    post_wake();
  }
  // --- main thread ---
  void main_loop();
  void close_window() {
    // SDL would wait for the gone window to be unmapped, for ever (spinning, once the server is
    // gone): leave it to the exit. Ask the server first, so that a loss since the last request
    // is known.
    x11_check_connection();
    if (x11_window_lost()) return view_.abandon();
    view_.close();
  }

 private:
  void post_wake();
  // Sleeps until an event, a post_wake() or `timeout_ms`, and hands every waiting event to
  // `on_event` (main thread).
  template <class OnEvent>
  void wait_events(int timeout_ms, OnEvent&& on_event);
  // KeyQueueObserver, with --record: the game thread takes or empties the queue.
  void popped() noexcept override { recorder_->popped(clock_.now()); }
  void cleared(int count) noexcept override { recorder_->cleared(count); }
  void handle(const SDL_Event& event);
  // The window shown again or resized, or the renderer reset: the picture is drawn again.
  void refresh_view(const SDL_Event& event);
  void deliver(const std::vector<PcKey>& keys);
  void request_close();
  void wait_terminal_key();
  bool make_call(MainThreadCalls::Call call);
  // Game thread: what was drawn since the last hand-over goes to the main thread to be shown.
  void hand_over_drawing();
  void show_picture();
  void keep_picture_until_key();
  void save_picture();
  // --replay, on the game thread.
  void replay_wait(WaitFor why);
  void replay_delay(MachineTime duration);
  // Runs the steps due now for a program that waits so; whether any ran.
  bool replay_steps(ReplayFeed::Waiting waiting);
  void replay_step(const KeyScript::Step& step);
  // The script can answer no further wait: the machine closes, as a headless run ends.
  void end_replay();
  std::chrono::nanoseconds real_span(MachineTime span) const;
  // --replay, on the main thread: the player's key `event` holds or resumes the replay.
  void replay_key(const KeyEvent& event);

  const Options options_;
  const PngEncoder encode_png_;
  KeyRecorder* const recorder_;  // null without --record
  const bool video_ok_;
  const bool events_ok_;
  Uint32 wake_event_ = static_cast<Uint32>(-1);
  WakeFd wake_fd_;    // what post_wake() raises for the main thread's wait on X
  WakeCounter wake_;  // before clock_, whose threads signal it
  SoundClock clock_;
  HostConsole console_;
  KeyQueue queue_;
  std::unique_ptr<TerminalKeys> terminal_;  // game thread only
  FrameHandover frames_;
  MainThreadCalls calls_;

  std::mutex handler_mutex_;  // held while the handler runs, so it can be taken away safely
  InputHandler* handler_ = nullptr;

  DelayDeadline delay_deadline_;                // game thread only
  DrawingBatch drawing_{LongestUnseenDrawing};  // game thread only

  // --replay: the script (game thread), the picture its snaps show (game thread) and the errors
  // met writing them (read once the game thread is over).
  std::unique_ptr<ReplayFeed> replay_;
  bool replay_redirected_ = false;
  const Frame* shown_frame_ = nullptr;
  std::unique_ptr<Frame> kept_frame_;
  std::vector<std::string> snap_errors_;
  std::atomic<bool> program_done_{false};
  std::atomic<bool> signalled_{false};  // SIGINT, SIGTERM or SIGHUP came
  std::atomic<int> state_{0};  // 1: held, 2: printer copy on, 4: replay held; shown in the title

  // Main thread only, but tested by the game thread too (set once, before it starts).
  const std::unique_ptr<LatencyLog> latency_ = LatencyLog::from_environment();

  // Main thread only.
  WindowView view_;
  HeldKeys held_keys_;
  KeyReader reader_;
  GamepadReader gamepad_;
  std::unique_ptr<Picture> picture_ = std::make_unique<Picture>();  // the one shown
  std::unique_ptr<Picture> shown_before_ = std::make_unique<Picture>();
  bool closed_by_player_ = false;
  bool keeping_picture_ = false;
  int title_state_ = 0;

 public:
  // Read once the game thread is over.
  const std::vector<std::string>& snap_errors() const { return snap_errors_; }
};

void WindowMachine::post_wake() {
  if (!events_ok_) return;
  // The wake-up that the main thread sleeps on while the window is there goes first; SDL's event
  // is for its own wait, used while there is no X connection to sleep on.
  wake_fd_.raise();
  SDL_Event event{};
  event.type = wake_event_;
  SDL_PushEvent(&event);
}

template <class OnEvent>
void WindowMachine::wait_events(int timeout_ms, OnEvent&& on_event) {
  SDL_Event event;
  // Once the window's connection is lost SDL's wait must not be used either: its wake-up message
  // would go to the server that is gone. Then the wake-up alone is slept on.
  const int x_fd = wake_fd_.ok() ? x11_connection_fd() : -1;
  if (!wake_fd_.ok() || (x_fd < 0 && !x11_window_lost())) {
    if (SDL_WaitEventTimeout(&event, timeout_ms) == 0) return;
    on_event(event);
  } else if (SDL_PollEvent(&event) != 0) {
    on_event(event);
  } else {
    // Nothing queued, in SDL or in Xlib (the poll pumped both): sleep on the connection.
    wake_fd_.wait(x_fd, timeout_ms);
  }
  while (SDL_PollEvent(&event) != 0) on_event(event);
}

void WindowMachine::wait_terminal_key() {
  if (const auto byte = terminal_->read(TerminalReadCap)) queue_.push({*byte, 0});
}

void WindowMachine::wait(WaitFor why) noexcept {
  hand_over_drawing();
  if (replay_) return replay_wait(why);
  if (why == WaitFor::key_prompt && terminal_) return wait_terminal_key();
  // Sleeps until a key, a tick it needs or the close: nothing else changes what the caller
  // waits for.
  wake_.wait_event(!waits_for_key(why), std::nullopt);
}

void WindowMachine::delay(MachineTime duration) noexcept {
  hand_over_drawing();
  if (replay_) return replay_delay(duration);
  const MachineTime deadline = delay_deadline_.start(now(), duration);
  // Machine time moves with the sound stream: the clock's thread wakes us once it reaches the
  // deadline (not at every block), and the timed wake is only a guard. With the monotonic clock
  // the timed wake is the end of the delay.
  const std::chrono::nanoseconds guard =
      clock_.has_sound() ? StreamGuard : std::chrono::nanoseconds{};
  for (;;) {
    const std::uint64_t seen = wake_.generation();
    if (wake_.closing()) break;
    clock_.wake_at(deadline);
    const MachineTime t = now();
    if (t >= deadline) break;
    wake_.wait_change(seen, Steady::now() + to_nanoseconds(deadline - t) + guard);
  }
  clock_.wake_at(MachineTime::max());
}

void WindowMachine::present(const Frame& frame) noexcept {
  shown_frame_ = &frame;
  if (drawing_.drawn(frame, Steady::now())) hand_over_drawing();
}

void WindowMachine::hand_over_drawing() {
  Steady::time_point drawn{};
  const Frame* frame = drawing_.take(&drawn);
  if (frame != nullptr && frames_.put(*frame, drawn)) post_wake();
}

std::chrono::nanoseconds WindowMachine::real_span(MachineTime span) const {
  // With the sound stream the clock's thread wakes the waiter at the time, and this is only a
  // guard; with the monotonic clock it is the wake itself.
  const std::chrono::nanoseconds guard =
      clock_.has_sound() ? StreamGuard : std::chrono::nanoseconds{};
  const double speed = options_.replay_speed;
  return std::chrono::nanoseconds(static_cast<std::int64_t>(
             std::ceil(static_cast<double>(to_nanoseconds(span).count()) / speed))) +
         guard;
}

void WindowMachine::replay_step(const KeyScript::Step& step) {
  if (step.kind == KeyScript::Kind::snap) {
    static const Frame blank;
    const Frame& frame = shown_frame_ != nullptr ? *shown_frame_
                         : kept_frame_           ? *kept_frame_
                                                 : blank;
    std::string error;
    if (!write_png(std::string(step.file), frame, encode_png_, &error))
      snap_errors_.push_back("line " + std::to_string(step.line) + ": " + error);
    return;
  }
  if (step.kind != KeyScript::Kind::press) return;
  // The queue has room for it: a press waits while it is full.
  press_chord(step.chord, queue_, [this](const KeyEvent& event) {
    std::lock_guard lock(handler_mutex_);
    return handler_ != nullptr && handler_->on_key(event);
  });
}

bool WindowMachine::replay_steps(ReplayFeed::Waiting waiting) {
  return replay_->take_due([this] { return now(); }, waiting, queue_,
                           [this](const KeyScript::Step& step) { replay_step(step); });
}

void WindowMachine::end_replay() {
  {
    std::lock_guard lock(handler_mutex_);
    if (handler_ != nullptr) handler_->on_close_request();
  }
  wake_.close();
}

void WindowMachine::replay_wait(WaitFor why) {
  ReplayFeed::Waiting waiting;
  waiting.for_key = waits_for_key(why);
  waiting.held = why == WaitFor::held;
  while (!wake_.closing()) {
    const std::uint64_t seen = wake_.generation();
    if (replay_steps(waiting)) return;
    const MachineTime due = replay_->next_time(waiting, queue_);
    // Nothing in the script can answer this wait: the replay is over, as a headless run ends.
    if (due == ReplayFeed::Never && waiting.for_key) return end_replay();
    auto until = Steady::now() + std::chrono::seconds(1);
    if (due != ReplayFeed::Never) {
      clock_.wake_at(due);
      const MachineTime t = now();
      if (t >= due) continue;
      until = Steady::now() + real_span(due - t);
    }
    const bool changed = wake_.wait_change(seen, until);
    clock_.wake_at(MachineTime::max());
    // A tick may be what the program waits for; a key wait is answered only by the script.
    if (changed && !waiting.for_key) return;
  }
}

void WindowMachine::replay_delay(MachineTime duration) {
  const MachineTime deadline = delay_deadline_.start(now(), duration);
  ReplayFeed::Waiting waiting;
  waiting.until = deadline;
  for (;;) {
    const std::uint64_t seen = wake_.generation();
    if (wake_.closing()) break;
    replay_steps(waiting);
    const MachineTime due = std::min(replay_->next_time(waiting, queue_), deadline);
    clock_.wake_at(due);
    const MachineTime t = now();
    if (t >= deadline) break;
    if (t >= due) continue;
    wake_.wait_change(seen, Steady::now() + real_span(due - t));
  }
  clock_.wake_at(MachineTime::max());
}

void WindowMachine::program_finished() {
  clock_.stop_tone_clock();
  program_done_.store(true, std::memory_order_release);
  post_wake();
}

bool WindowMachine::make_call(MainThreadCalls::Call call) {
  if (call == MainThreadCalls::Call::restore) {
    // A replay keeps its last picture, as --keep-picture does.
    if ((options_.keep_picture || replay_) && view_.is_open() && !closed_by_player_) {
      if (frames_.dirty()) show_picture();
      keeping_picture_ = true;  // closed once the program is over and a key comes
      return true;
    }
    close_window();
    return true;
  }
  if (closed_by_player_) return true;  // on its way out: no window, but no error either
  if (!video_ok_) return false;
  std::string error;
  std::string note;
  const bool opened = view_.open(options_.scale, options_.fullscreen, &error, &note);
  if (!note.empty()) std::fprintf(stderr, "valounari: %s\n", note.c_str());
  if (!opened) std::fprintf(stderr, "valounari: no window: %s\n", error.c_str());
  if (opened) SDL_StartTextInput();
  if (opened && replay_) view_.set_title(replay_title(false, false, false));
  return opened;
}

void WindowMachine::request_close() {
  if (closed_by_player_) return;
  closed_by_player_ = true;
  if (recorder_ != nullptr) recorder_->closed(clock_.now());
  // Gone at once; the program ends on its next wait. Hiding waits for the server's answer, for
  // ever once the server is gone: ask it first.
  x11_check_connection();
  if (!x11_window_lost()) view_.hide();
  {
    std::lock_guard lock(handler_mutex_);
    if (handler_ != nullptr) handler_->on_close_request();
  }
  wake_.close();
}

void WindowMachine::replay_key(const KeyEvent& event) {
  const bool plain = !event.mods.ctrl && !event.mods.alt && !event.mods.shift;
  if (!event.down || event.scan != scan::Space || event.extended || !plain) return;
  clock_.hold(!clock_.held());
  state_.fetch_xor(4);
  wake_.time_moved();
}

void WindowMachine::deliver(const std::vector<PcKey>& keys) {
  if (keys.empty()) return;
  if (replay_) {
    for (const PcKey& key : keys) replay_key(key.event);
    return;
  }
  for (const PcKey& key : keys) {
    // The arrows, when they type digits, are those digits for everything after: the handler,
    // the queue and the recording.
    const KeyEvent event = options_.arrows_type_digits ? arrow_as_digit(key.event) : key.event;
    bool swallowed = false;
    {
      std::lock_guard lock(handler_mutex_);
      if (handler_ != nullptr) swallowed = handler_->on_key(event);
    }
    const std::optional<KeyPair> pair =
        !swallowed && key.to_queue ? translate_key(event) : std::nullopt;
    // Told before the key goes in, so that the game cannot take it before the recorder knows it.
    if (recorder_ != nullptr && event.down)
      recorder_->key_down(clock_.now(), event, swallowed, pair);
    if (pair && !queue_.push(*pair)) {
      if (recorder_ != nullptr) recorder_->refused();
      clock_.change(SpeakerChange::Kind::bell);  // full: beep, drop
    }
  }
  wake_.count_keys(keys.size());
}

void WindowMachine::handle(const SDL_Event& event) {
  if (held_keys_.drop(event)) return;
  if (latency_ && event.type == SDL_KEYDOWN && event.key.repeat == 0)
    latency_->key_down(Steady::now());
  if (event.type == SDL_QUIT || x11_window_destroyed(event)) {
    request_close();
  } else if (event.type == SDL_WINDOWEVENT) {
    switch (event.window.event) {
      case SDL_WINDOWEVENT_CLOSE:
        request_close();
        break;
      default:
        break;
    }
  }
  if (!closed_by_player_) refresh_view(event);
  std::vector<PcKey> keys;
  reader_.on_event(event, keys);
  gamepad_.on_event(event, keys);
  deliver(keys);
}

void WindowMachine::refresh_view(const SDL_Event& event) {
  if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                        event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
    view_.redraw(*picture_);
  } else if (event.type == SDL_RENDER_TARGETS_RESET || event.type == SDL_RENDER_DEVICE_RESET) {
    view_.renderer_reset(event.type == SDL_RENDER_DEVICE_RESET, *picture_);
  }
}

void WindowMachine::show_picture() {
  // The picture shown last stays, for the view to find what changed since; the one before it
  // goes to the hand-over to be drawn over.
  std::swap(shown_before_, picture_);
  const Steady::time_point drawn = frames_.take(picture_);
  view_.show(*picture_, *shown_before_);
  if (latency_) latency_->presented(drawn, Steady::now());
}

void WindowMachine::main_loop() {
  Steady::time_point next_show{};
  while (!program_done_.load(std::memory_order_acquire)) {
    // Sleep until an event, or until the next picture may be shown. The game thread and the
    // signal thread post a wake-up for everything the loop looks at. Without the X connection to
    // sleep on (no window, not X11, the window lost) SDL's own wait is used, so look again every
    // 100 ms then, and while the window is there once a second in case X cuts the connection in
    // the middle of the wait (the window then counts as lost).
    const bool window_there = view_.is_open() && !closed_by_player_ && !x11_window_lost();
    int timeout_ms = window_there ? 1'000 : 100;
    // A gamepad's controls are read only when SDL pumps: look at them at a key's pace.
    if (gamepad_.any_open()) timeout_ms = GamepadPollMs;
    const bool dirty = view_.is_open() && !closed_by_player_ && frames_.dirty();
    if (dirty) {
      const auto until = next_show - Steady::now();
      timeout_ms = static_cast<int>(
          std::max<std::int64_t>(0, std::chrono::ceil<std::chrono::milliseconds>(until).count()));
    }
    if (events_ok_) {
      wait_events(timeout_ms, [this](const SDL_Event& event) { handle(event); });
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::vector<PcKey> keys;
    reader_.flush(keys);
    deliver(keys);
    if (reader_.take_fullscreen_toggle()) view_.toggle_fullscreen();
    if (reader_.take_screenshot_request()) save_picture();
    calls_.serve([this](MainThreadCalls::Call call) { return make_call(call); });
    if (signalled_.exchange(false) || x11_window_lost()) request_close();
    if (const int state = state_.load(); state != title_state_ && !closed_by_player_) {
      title_state_ = state;
      view_.set_title(replay_ ? replay_title((state & 4) != 0, (state & 1) != 0, (state & 2) != 0)
                              : program_title((state & 1) != 0, (state & 2) != 0));
    }

    if (view_.is_open() && !closed_by_player_ && frames_.dirty() && Steady::now() >= next_show) {
      show_picture();
      // At most one picture per refresh; with vsync presenting paces itself and this only
      // keeps a display that does not wait from spinning.
      const std::int64_t period = view_.refresh_period_ns();
      next_show = Steady::now() + std::chrono::nanoseconds(view_.has_vsync() ? period / 2 : period);
    }
  }
  calls_.serve([this](MainThreadCalls::Call call) { return make_call(call); });
  if (keeping_picture_) keep_picture_until_key();
}

void WindowMachine::save_picture() {
  std::string error;
  const std::string path = save_screenshot(*picture_, pictures_folder(), encode_png_, &error);
  if (path.empty()) {
    std::fprintf(stderr, "valounari: no screenshot: %s\n", error.c_str());
  } else {
    std::fprintf(stderr, "valounari: screenshot %s\n", path.c_str());
  }
}

void WindowMachine::keep_picture_until_key() {
  view_.set_title(replay_ ? "valounari replay (ended: press a key)"
                          : "valounari (ended: press a key)");
  bool done = false;
  while (!done && !signalled_.load() && !x11_window_lost() && events_ok_) {
    wait_events(100, [&](const SDL_Event& event) {
      if (held_keys_.drop(event)) return;
      if (event.type == SDL_QUIT || x11_window_destroyed(event)) done = true;
      if (event.type == SDL_KEYDOWN && event.key.repeat == 0) done = true;
      if (event.type == SDL_CONTROLLERBUTTONDOWN) done = true;
      if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) done = true;
      refresh_view(event);
    });
  }
  close_window();
}

}  // namespace

int run_in_window(const Options& options, const WindowHost& host, WindowProgram program,
                  void* context) {
  if (host.cleanup != nullptr) share_end_cleanup(*host.cleanup);
  std::optional<KeyScript> replay;
  if (!options.replay.empty()) {
    std::string error;
    if (!load_key_script(options.replay, &replay.emplace(), &error)) {
      std::fprintf(stderr, "valounari: %s\n", error.c_str());
      return UsageStatus;
    }
  }
  std::unique_ptr<KeyRecorder> recorder;
  if (!options.record.empty()) {
    recorder = std::make_unique<KeyRecorder>(options.record);
    std::string error;
    if (!recorder->open(&error)) {
      std::fprintf(stderr, "valounari: %s\n", error.c_str());
      return UsageStatus;
    }
  }
  // The program blocked them before it loaded the window; SDL must not install its own.
  block_end_signals();
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_APP_NAME, "valounari");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "valounari");
  const VideoStart video = start_video();
  const bool events_ok = video.events_ok;
  const bool video_ok = video.video_ok;

  int status = GameEndStatus;
  {
    WindowMachine machine(options, host.encode_png, video_ok, events_ok, recorder.get(),
                          replay ? &*replay : nullptr);
    const EndSignals signals([&machine] { machine.signal_close(); });
    if (recorder && machine.console_redirected()) recorder->note_redirected();
    const std::string note = machine.start_clock();
    if (!note.empty()) std::fprintf(stderr, "valounari: %s\n", note.c_str());

    std::thread game([&] {
      status = program(machine, context);
      machine.program_finished();
    });
    machine.main_loop();
    game.join();
    machine.close_window();
    for (const std::string& error : machine.snap_errors())
      std::fprintf(stderr, "valounari: %s\n", error.c_str());
    if (!machine.snap_errors().empty()) status = 2;
    if (machine.printer_failed() && status == 0) status = 2;
  }
  if (recorder) {
    std::string error;
    if (!recorder->finish(&error)) {
      std::fprintf(stderr, "valounari: %s\n", error.c_str());
      status = UsageStatus;
    }
  }
  // SDL's video cannot close a window another client destroyed (nor one whose connection is gone)
  // without waiting for ever: the exit gives it all back. A server gone since the last request
  // is found first: Xlib would end the process with status 1 as SDL closes its other connection.
  x11_check_connection();
  if (!x11_window_lost()) SDL_Quit();
  return status;
}

}  // namespace vl
