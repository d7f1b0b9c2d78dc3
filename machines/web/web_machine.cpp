#include "machines/web/web_machine.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "platform/cp437.h"
#include "platform/pc_keyboard.h"
#include "platform/program_title.h"
#include "platform/screen_text.h"

// The page's side: machines/web/page/valounari-page.js hands the module an object `vl` with
// these functions. Names in brackets, so that the closure compiler leaves them alone.

// The only place the program yields. Resumed by the page on a key, at the deadline (page clock
// milliseconds, Infinity for none) or when the page closes; `key_idle` says that the program
// waits for a key with the queue empty (the tests' cue to press the next one).
// `keys_wake` 0: a key leaves the program asleep until the deadline.
EM_JS(void, vl_web_sleep, (double deadline_ms, int key_idle, int keys_wake), {
  Asyncify.handleSleep(
      function(wake_up) { Module['vl']['sleep'](deadline_ms, key_idle, keys_wake, wake_up); });
});

// The page clock in milliseconds: never backwards.
EM_JS(double, vl_web_clock_ms, (), { return Module['vl']['clock'](); });

// Takes the oldest event the page has queued: 0 none, 1 a key (its code and key as UTF-8 and
// flags: 1 down, 2 repeat, 4 Ctrl, 8 Shift, 16 Alt, 32 Num Lock, 64 Caps Lock, 128 AltGr),
// 2 the page is closing.
EM_JS(int, vl_web_take_event, (char* code, int code_size, char* key, int key_size, int* flags), {
  var e = Module['vl']['takeEvent']();
  if (!e) return 0;
  if (e['kind'] == 'close') return 2;
  stringToUTF8(e['code'], code, code_size);
  stringToUTF8(e['key'], key, key_size);
  HEAP32[flags >> 2] = e['flags'];
  return 1;
});

EM_JS(void, vl_web_display, (int on), { Module['vl']['display'](on); });

// A new picture: 640 x 480 RGBA bytes at `rgba`, valid until the program runs again, of which
// only `count` rows from `first` differ from the picture before; drawn at the next frame, or at
// once when it is the last.
EM_JS(void, vl_web_picture, (const void* rgba, int first, int count, int last), {
  Module['vl']['picture'](HEAPU8.subarray(rgba, rgba + 640 * 480 * 4), first, count, last);
});

EM_JS(void, vl_web_console, (const char* utf8), { Module['vl']['console'](UTF8ToString(utf8)); });
EM_JS(void, vl_web_printer, (const char* utf8), { Module['vl']['printer'](UTF8ToString(utf8)); });

// Whether the page's sound runs (after the first gesture, when the browser has sound).
EM_JS(int, vl_web_sound_live, (), { return Module['vl']['soundLive']() ? 1 : 0; });

// 16-bit samples at 48 kHz whose first plays at page clock `start_ms`, the fixed lead later.
EM_JS(void, vl_web_play, (const std::int16_t* samples, int frames, double start_ms),
      { Module['vl']['play'](HEAP16.subarray(samples >> 1, (samples >> 1) + frames), start_ms); });

// The program ended with `status`; `screen_utf8` is the text last on its screen, one line a row.
EM_JS(void, vl_web_ended, (int status, const char* screen_utf8),
      { Module['vl']['ended'](status, UTF8ToString(screen_utf8)); });

// The text "Save game" asked for (vl_web_save_keys below).
EM_JS(void, vl_web_key_script, (const char* utf8),
      { Module['vl']['keyScript'](UTF8ToString(utf8)); });

EM_JS(void, vl_web_title, (const char* utf8), { document.title = UTF8ToString(utf8); });

// A watched script's `snap`: the picture it names, 640 x 480 RGBA bytes valid until the program
// runs again.
EM_JS(void, vl_web_snap, (const char* name_utf8, const void* rgba), {
  Module['vl']['snap'](UTF8ToString(name_utf8), HEAPU8.subarray(rgba, rgba + 640 * 480 * 4));
});

// The key script the page offers to watch: its size in bytes (-1 for none), then its bytes.
EM_JS(int, vl_web_script_size, (), {
  var bytes = Module['vl']['script']();
  return bytes ? bytes.length : -1;
});
EM_JS(void, vl_web_script_copy, (char* out), { HEAPU8.set(Module['vl']['script'](), out); });
// Why the script offered cannot be played.
EM_JS(void, vl_web_script_rejected, (const char* utf8),
      { Module['vl']['scriptRejected'](UTF8ToString(utf8)); });

namespace vl {
namespace {

WebMachine* current = nullptr;  // the page runs one program

// While sound is being rendered the machine wakes at least this often; the page schedules it
// further ahead than this, so it never runs dry while the page is in front.
constexpr MachineTime FeedInterval{TimerClockHz / 40};  // 25 ms

// How long quiet_until() keeps the page's keys back in a run of short delays: a frame, before
// which nothing a key does could be seen; it lets the program sleep once a frame there instead
// of once a delay.
constexpr MachineTime QuietSpan{TimerClockHz / 60};

constexpr int CodeSize = 32;
constexpr int KeySize = 32;

double to_ms(MachineTime t) {
  return static_cast<double>(to_nanoseconds(t).count()) / 1e6;
}

MachineTime from_ms(double ms) {
  return floor_machine_time(std::chrono::nanoseconds{std::llround(ms * 1e6)});
}

}  // namespace

std::optional<KeyScript> take_offered_script(bool* rejected) {
  *rejected = false;
  const int size = vl_web_script_size();
  if (size < 0) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (size > 0) vl_web_script_copy(bytes.data());
  std::string error;
  std::optional<KeyScript> script = read_watched_script(bytes, &error);
  if (!script) {
    *rejected = true;
    vl_web_script_rejected(error.c_str());
  }
  return script;
}

WebMachine::WebMachine(const KeyScript* replay)
    : sound_([](const std::int16_t* samples, std::size_t frames, MachineTime origin,
                std::int64_t first_frame) {
        const double start =
            to_ms(origin) + static_cast<double>(first_frame) * 1000.0 / SpeakerSynth::SampleRateHz;
        vl_web_play(samples, static_cast<int>(frames), start);
      }) {
  now_ = std::max(MachineTime{}, from_ms(vl_web_clock_ms()));
  origin_ = now_;
  queue_.set_observer(this);
  if (replay != nullptr) {
    replay_ = std::make_unique<ReplayFeed>(*replay);
    replay_redirected_ = replay->redirected();
    show_title();
  }
  current = this;
}

WebMachine::~WebMachine() {
  if (current == this) current = nullptr;
}

std::optional<MachineTime> WebMachine::sound_deadline() const {
  if (sound_.active() || listener_ != nullptr) return now_ + FeedInterval;
  return std::nullopt;
}

void WebMachine::sleep(std::optional<MachineTime> deadline, bool key_idle, bool page_events) {
  if (dirty_) show_picture();
  vl_web_sleep(deadline ? to_ms(*deadline) : INFINITY, key_idle ? 1 : 0, page_events ? 1 : 0);
  pump(page_events);
}

void WebMachine::pass_to(MachineTime deadline, bool page_events) {
  // A deadline the clock has passed (a run of delays catching up) needs no sleep.
  if (from_ms(vl_web_clock_ms()) >= deadline)
    pump(page_events);
  else
    sleep(deadline, false, page_events);
}

void WebMachine::pump(bool page_events) {
  const MachineTime t = std::max(now_, from_ms(vl_web_clock_ms()));
  // The ticks that fell due, in order, each with the sound rendered up to its own time first.
  while (listener_ != nullptr && next_tick_at_ <= t) {
    const MachineTime at = next_tick_at_;
    next_tick_at_ += TonePeriod;
    now_ = at;
    sound_.render_to(at);
    const ToneTick done = listener_->on_tone_tick();
    if (const std::optional<SpeakerChange> change = speaker_change(done, at)) sound_change(*change);
    if (done.stop_clock) listener_ = nullptr;
  }
  now_ = t;
  if (page_events) take_events();
  sound_.render_to(now_);
}

void WebMachine::take_events() {
  char code[CodeSize];
  char key[KeySize];
  int flags = 0;
  for (;;) {
    const int kind = vl_web_take_event(code, CodeSize, key, KeySize, &flags);
    if (kind == 0) return;
    if (kind == 2) {
      if (!closing_ && handler_ != nullptr) handler_->on_close_request();
      closing_ = true;
      continue;
    }
    BrowserKey browser_key;
    browser_key.code = code;
    browser_key.key = key;
    browser_key.down = (flags & 1) != 0;
    browser_key.repeat = (flags & 2) != 0;
    browser_key.mods.ctrl = (flags & 4) != 0;
    browser_key.mods.shift = (flags & 8) != 0;
    browser_key.mods.alt = (flags & 16) != 0;
    browser_key.mods.num_lock = (flags & 32) != 0;
    browser_key.mods.caps_lock = (flags & 64) != 0;
    browser_key.alt_graph = (flags & 128) != 0;
    std::vector<PcKey> keys;
    reader_.on_key(browser_key, keys);
    for (const PcKey& k : keys) deliver(k);
  }
}

void WebMachine::deliver(const PcKey& key) {
  const bool swallowed = handler_ != nullptr && handler_->on_key(key.event);
  const std::optional<KeyPair> pair =
      !swallowed && key.to_queue ? translate_key(key.event) : std::nullopt;
  if (key.event.down) keys_played_.key_down(now_ - origin_, key.event, swallowed, pair);
  if (pair && !queue_.push(*pair)) {
    keys_played_.refused();
    bell();  // full: beep and drop, as the PC does
  }
}

void WebMachine::wait(WaitFor why) {
  if (closing_) throw MachineClosed{};
  quiet_until_ = MachineTime::min();  // what quiet_until() promised lasts until a wait
  if (replay_) return replay_wait(why);
  std::optional<MachineTime> deadline = sound_deadline();
  // The tone and bell waits wait for the tone clock itself.
  if ((why == WaitFor::tone || why == WaitFor::bell) && listener_ != nullptr)
    deadline = std::min(deadline.value_or(next_tick_at_), next_tick_at_);
  sleep(deadline, waits_for_key(why) && queue_.empty());
  if (closing_) throw MachineClosed{};
}

void WebMachine::delay(MachineTime duration) {
  if (closing_) throw MachineClosed{};
  if (replay_) return replay_delay(duration);
  const MachineTime end = delay_deadline_.start(now_, duration);
  // Before what quiet_until() promised, the page's keys wait for a later delay.
  const bool page_events = listener_ != nullptr || end >= quiet_until_;
  while (now_ < end) {
    MachineTime deadline = end;
    if (auto sound = sound_deadline()) deadline = std::min(deadline, *sound);
    if (listener_ != nullptr) deadline = std::min(deadline, next_tick_at_);
    pass_to(deadline, page_events);
    if (closing_) throw MachineClosed{};
  }
}

MachineTime WebMachine::quiet_until() {
  // Ticks are due every period.
  if (closing_ || listener_ != nullptr) return now_;
  if (replay_) {
    // The script's next step, as on the headless machine; Never while none can come in a delay.
    const MachineTime due = replay_->next_time(ReplayFeed::Waiting{}, queue_);
    quiet_until_ = due == ReplayFeed::Never ? MachineTime::max() : std::max(now_, due + origin_);
  } else if (now_ >= quiet_until_) {
    quiet_until_ = now_ + QuietSpan;
  }
  return quiet_until_;
}

// The script's times count from the program's start: the feed and `waiting` are in them.
bool WebMachine::replay_steps(ReplayFeed::Waiting waiting) {
  return replay_->take_due([this] { return now_ - origin_; }, waiting, queue_,
                           [this](const KeyScript::Step& step) { replay_step(step); });
}

void WebMachine::replay_step(const KeyScript::Step& step) {
  if (step.kind == KeyScript::Kind::snap) {
    // The picture shown now, or the last one once the display is given back.
    if (dirty_) show_picture();
    vl_web_snap(std::string(step.file).c_str(), shown_.rgba());
    return;
  }
  if (step.kind != KeyScript::Kind::press) return;
  // The queue has room for it: a press waits while it is full.
  press_chord(step.chord, queue_, [this](const KeyEvent& event) {
    return handler_ != nullptr && handler_->on_key(event);
  });
}

void WebMachine::replay_wait(WaitFor why) {
  ReplayFeed::Waiting waiting;
  waiting.for_key = waits_for_key(why);
  waiting.held = why == WaitFor::held;
  for (;;) {
    if (replay_steps(waiting)) return;
    const MachineTime due = replay_->next_time(waiting, queue_);
    // Nothing in the script can answer this wait: the replay is over, as a headless run ends.
    if (due == ReplayFeed::Never && waiting.for_key) {
      if (!closing_ && handler_ != nullptr) handler_->on_close_request();
      closing_ = true;
      throw MachineClosed{};
    }
    std::optional<MachineTime> deadline = sound_deadline();
    if ((why == WaitFor::tone || why == WaitFor::bell) && listener_ != nullptr)
      deadline = std::min(deadline.value_or(next_tick_at_), next_tick_at_);
    if (due != ReplayFeed::Never)
      deadline = std::min(deadline.value_or(due + origin_), due + origin_);
    sleep(deadline, false);
    if (closing_) throw MachineClosed{};
    // A tick may be what the program waits for; a key wait is answered only by the script.
    if (!waiting.for_key) {
      replay_steps(waiting);
      return;
    }
  }
}

void WebMachine::replay_delay(MachineTime duration) {
  const MachineTime end = delay_deadline_.start(now_, duration);
  const bool page_events = listener_ != nullptr || end >= quiet_until_;
  ReplayFeed::Waiting waiting;
  waiting.until = end - origin_;
  for (;;) {
    replay_steps(waiting);
    if (now_ >= end) return;
    MachineTime deadline = end;
    const MachineTime due = replay_->next_time(waiting, queue_);
    if (due != ReplayFeed::Never) deadline = std::min(deadline, due + origin_);
    if (auto sound = sound_deadline()) deadline = std::min(deadline, *sound);
    if (listener_ != nullptr) deadline = std::min(deadline, next_tick_at_);
    pass_to(deadline, page_events);
    if (closing_) throw MachineClosed{};
  }
}

bool WebMachine::enter_display() {
  vl_web_display(1);
  return true;
}

void WebMachine::show_picture() {
  dirty_ = false;
  if (frame_ == nullptr) return;
  const RowSpan rows = shown_.update(*frame_);
  vl_web_picture(shown_.rgba(), rows.first, rows.count, 0);
}

void WebMachine::restore_display() {
  // The last picture stays on the page beside its end notice, drawn now: the frame goes away,
  // its text kept for the notice.
  if (dirty_) show_picture();
  if (frame_ != nullptr) {
    vl_web_picture(shown_.rgba(), 0, 0, 1);
    last_text_ = screen_text(*frame_);
  }
  frame_ = nullptr;
  vl_web_display(0);
}

void WebMachine::sound_change(SpeakerChange change) {
  if (vl_web_sound_live() == 0) {
    sound_.drop();
    return;
  }
  sound_.change(change);
}

void WebMachine::speaker_on(std::uint16_t divisor) {
  sound_change({now_, SpeakerChange::Kind::on, divisor});
}

void WebMachine::speaker_off() {
  sound_change({now_, SpeakerChange::Kind::off, 0});
}

void WebMachine::bell() {
  sound_change({now_, SpeakerChange::Kind::bell, 0});
}

void WebMachine::start_tone_clock(ToneClockListener* listener) {
  listener_ = listener;
  next_tick_at_ = now_ + TonePeriod;
}

void WebMachine::console_write(std::string_view cp437) {
  vl_web_console(console_text_to_utf8(cp437).c_str());
}

void WebMachine::printer_write(std::string_view cp437) {
  vl_web_printer(console_text_to_utf8(cp437).c_str());
}

void WebMachine::finish(int status) {
  if (dirty_ && frame_ != nullptr) show_picture();
  if (frame_ != nullptr) last_text_ = screen_text(*frame_);
  vl_web_key_script(key_script().c_str());  // what "Save game" gives after the end
  vl_web_ended(status, last_text_.c_str());
}

void WebMachine::show_program_state(bool held, bool printer_echo) {
  held_ = held;
  printer_echo_ = printer_echo;
  show_title();
}

void WebMachine::set_replay_held(bool held) {
  replay_held_ = held;
  show_title();
}

void WebMachine::show_title() {
  vl_web_title((replay_ ? replay_title(replay_held_, held_, printer_echo_)
                        : program_title(held_, printer_echo_))
                   .c_str());
}

}  // namespace vl

// The page's "Save game": the keys played so far, handed to vl.keyScript. Called by the page
// while the program sleeps.
extern "C" EMSCRIPTEN_KEEPALIVE void vl_web_save_keys() {
  if (vl::current != nullptr) vl_web_key_script(vl::current->key_script().c_str());
}

// Whether the key script the page offers can be played: 1, or 0 with the reason handed to
// vl.scriptRejected. Asked of the module that runs, before a new one is started for the script.
extern "C" EMSCRIPTEN_KEEPALIVE int vl_web_check_script() {
  bool rejected = false;
  return vl::take_offered_script(&rejected) ? 1 : 0;
}

// The page held (1) or let go (0) the replay it plays.
extern "C" EMSCRIPTEN_KEEPALIVE void vl_web_replay_held(int held) {
  if (vl::current != nullptr) vl::current->set_replay_held(held != 0);
}
