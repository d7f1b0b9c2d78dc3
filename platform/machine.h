// The machine under the services: display, keyboard, speaker, time, console.
// Implemented by the headless machine (machines/headless), the window (machines/window) and the
// web page (machines/web).
//
// Threads. The program (the "game thread") makes every Machine call. The machine calls back
// into two objects, the InputHandler and the ToneClockListener:
//   headless  one thread: keys, ticks and the close come only from inside wait() and delay(),
//             in machine-time order.
//   window    the game runs on its own thread; the InputHandler is called on the main thread
//             (SDL events), the ToneClockListener on the audio thread (or a timer thread when
//             there is no sound), both at any moment, beside the game.
//   web       one browser thread: wait() and delay() suspend the program (Asyncify) and the
//             callbacks run from the browser's events meanwhile, so, as headless, only from
//             inside wait() and delay().
// So a callback must assume it runs beside the game: it may only latch atomics and take a lock
// that the game holds briefly, and it never calls the Machine (the headless machine throws
// std::logic_error when one does). A handler or listener must
// outlive its registration: it is called until the call that takes it away has returned.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/key_queue.h"

namespace vl {

// Machine time counts cycles of the PC timer's 1 193 180 Hz input clock, so the tone clock's
// period of 2048 cycles is exact and never drifts. A duration type of its own, so that cycles
// cannot be mixed with samples, microseconds or nanoseconds without a conversion.
using MachineTime = std::chrono::duration<std::int64_t, std::ratio<1, 1'193'180>>;
inline constexpr std::int64_t TimerClockHz = MachineTime::period::den;
inline constexpr MachineTime TonePeriod{2048};

// Whole microseconds, rounded down (the tone log's unit), of a time from 0 on; split like
// to_nanoseconds, where chrono's own conversion would overflow after 89 days.
constexpr std::chrono::microseconds to_microseconds(MachineTime t) {
  constexpr std::int64_t MicrosPerSecond = 1'000'000;
  const std::int64_t c = t.count();
  return std::chrono::microseconds{c / TimerClockHz * MicrosPerSecond +
                                   c % TimerClockHz * MicrosPerSecond / TimerClockHz};
}
// Nearest machine time for a span, halves rounded up (script waits, delays); split like
// to_nanoseconds.
constexpr MachineTime nearest_machine_time(std::chrono::nanoseconds ns) {
  constexpr std::int64_t NanosPerSecond = 1'000'000'000;
  const std::int64_t c = ns.count();
  return MachineTime{c / NanosPerSecond * TimerClockHz +
                     (c % NanosPerSecond * TimerClockHz + NanosPerSecond / 2) / NanosPerSecond};
}
// Whole nanoseconds, rounded down; split so that it cannot overflow in any run's lifetime.
constexpr std::chrono::nanoseconds to_nanoseconds(MachineTime t) {
  constexpr std::int64_t NanosPerSecond = 1'000'000'000;
  const std::int64_t c = t.count();
  return std::chrono::nanoseconds{c / TimerClockHz * NanosPerSecond +
                                  c % TimerClockHz * NanosPerSecond / TimerClockHz};
}
// The nearest whole nanoseconds, halves rounded up: a cycle is 838 ns, so nearest_machine_time
// of the result is `t` again (the key scripts' waits).
constexpr std::chrono::nanoseconds nearest_nanoseconds(MachineTime t) {
  constexpr std::int64_t NanosPerSecond = 1'000'000'000;
  const std::int64_t c = t.count();
  return std::chrono::nanoseconds{c / TimerClockHz * NanosPerSecond +
                                  (c % TimerClockHz * NanosPerSecond + TimerClockHz / 2) /
                                      TimerClockHz};
}
// Machine time of a span in nanoseconds, rounded down; split like to_nanoseconds.
constexpr MachineTime floor_machine_time(std::chrono::nanoseconds ns) {
  constexpr std::int64_t NanosPerSecond = 1'000'000'000;
  const std::int64_t c = ns.count();
  return MachineTime{c / NanosPerSecond * TimerClockHz +
                     c % NanosPerSecond * TimerClockHz / NanosPerSecond};
}
// The click: 33 periods of the tone clock, 56.64 ms.
static_assert(to_microseconds(33 * TonePeriod) == std::chrono::microseconds{56'641});
static_assert(to_nanoseconds(MachineTime{TimerClockHz}) == std::chrono::seconds{1});
static_assert(floor_machine_time(std::chrono::seconds{1}) == MachineTime{TimerClockHz});

inline constexpr int ScreenWidth = 640;
inline constexpr int ScreenHeight = 480;
inline constexpr int TextRows = 30;
inline constexpr int TextColumns = 80;

struct Rgb6 {
  std::uint8_t r = 0, g = 0, b = 0;  // 0..63 each, as the display's palette holds them
  friend bool operator==(const Rgb6&, const Rgb6&) = default;
};

// What the machine shows: the indexed picture, its palette and, for the screen-text output,
// the code-page-437 byte last written into each text cell (0x20 where blank).
struct Frame {
  // Aligned for the flood fill, which reads and writes whole 32-byte blocks.
  alignas(
      64) std::array<std::uint8_t, ScreenWidth * ScreenHeight> pixels{};  // palette indices 0..15
  std::array<Rgb6, 16> palette{};
  std::array<std::uint8_t, TextRows * TextColumns> text{};

  std::uint8_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y * ScreenWidth + x)]; }
  std::uint8_t at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y * ScreenWidth + x)];
  }
};

// 8-bit form of a 6-bit palette value (exact for every entry of the standard palette).
constexpr std::uint8_t to_8bit(std::uint8_t v6) {
  return static_cast<std::uint8_t>((v6 * 255 + 31) / 63);
}

struct KeyModifiers {
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
  bool num_lock = false;
  bool caps_lock = false;
};

// One key going down or up, as the PC keyboard reports it.
struct KeyEvent {
  std::uint8_t scan = 0;  // PC set-1 make code (without the release bit)
  bool extended = false;  // the key sends the E0 prefix (grey keys, right Ctrl and Alt, Break)
  bool down = true;
  KeyModifiers mods;     // state of the modifiers with this event applied
  int layout_char = -1;  // code-page-437 byte the player's layout types, -1: the US table
};

// Installed by the runtime; the machine calls it for every key before its usual key handling.
// Both calls run beside the game on the window (main thread): latch atomics, call no Machine.
class InputHandler {
 public:
  // Called for every key going down and up, in order. Returns true when the key is swallowed;
  // otherwise the machine turns it into a queue entry (pc_keyboard.h).
  virtual bool on_key(const KeyEvent& event) = 0;
  // Called once when the machine starts closing (window closed, signal, key script used up);
  // from then on every wait() and delay() throws MachineClosed.
  virtual void on_close_request() = 0;

 protected:
  ~InputHandler() = default;
};

// What one tick of the tone clock wants done. The machine stamps it with the tick's own time
// and applies it after the tick has returned, so a tick never calls back into the machine.
// Four bytes without padding, so that it is made and passed in a register (a padding byte
// would send it through memory, where its reading waits on its writing): a tick runs at every
// period of the clock.
struct ToneTick {
  enum class Speaker : std::uint8_t { unchanged, on, off };
  Speaker speaker = Speaker::unchanged;
  bool stop_clock : 1 = false;  // the engine went off: no further tick after this one
  // The tick only counted a tone down, and nothing that a program waiting on the tones looks at
  // has changed: a wait() need not return for it (most ticks of a long tone).
  bool quiet : 1 = false;
  std::uint16_t divisor = 0;  // with Speaker::on
};
static_assert(sizeof(ToneTick) == 4);

// Called by the machine at every period of the tone clock while it runs: headless and web from
// inside wait() and delay(), the window from its audio or timer thread. One tick at a time.
// It may take a lock that the game holds briefly (the tone queue's), and returns what it wants
// done instead of calling the machine.
class ToneClockListener {
 public:
  virtual ToneTick on_tone_tick() = 0;

  // The ticks of a run, their number and what the last one wants done.
  struct Run {
    ToneTick last;
    int ticks = 0;
  };
  // Up to `most` ticks in a row (at least one), ending after the first that is not quiet: what
  // as many calls of on_tone_tick() would do, for a machine that runs the ticks of a wait
  // itself and has nothing to do between them (the headless one). A listener may take its
  // quiet ticks at once.
  virtual Run on_tone_ticks(int most) {
    Run run;
    do {
      run.last = on_tone_tick();
      ++run.ticks;
    } while (run.last.quiet && run.ticks < most);
    return run;
  }

 protected:
  ~ToneClockListener() = default;
};

// Why the program waits; the headless machine's `idle` script command presses its key only
// when the program waits for a key (key_poll, line_edit, held, key_prompt) with the queue empty.
enum class WaitFor { key_poll, tone, line_edit, held, key_prompt, bell };

constexpr bool waits_for_key(WaitFor why) {
  return why == WaitFor::key_poll || why == WaitFor::line_edit || why == WaitFor::held ||
         why == WaitFor::key_prompt;
}

// Thrown by wait() and delay() once the machine is closing; the runtime turns it into the end.
struct MachineClosed {};

class Machine {
 public:
  virtual ~Machine() = default;

  // Every call below is made by the game thread only; none may be made from a callback.

  // --- time ---
  // Machine time since the start. Only wait() and delay() move it on the headless machine.
  virtual MachineTime now() const = 0;
  // Called at every place the program waits on something outside itself, after it found nothing
  // to do; the caller looks again when it returns. Returns once something has happened since the
  // last wait() returned: a key went down or up, a tone tick ran that was not quiet (waits that
  // are not for a key), or the machine started closing. It may return early, but a caller must
  // never need it to: nothing else changes what the program waits for. The callbacks may run inside
  // it. Throws MachineClosed when the machine is closing or nothing is left to happen.
  virtual void wait(WaitFor why) = 0;
  // Lets `duration` of machine time pass (the title's counted delays, the key prompt's pause);
  // keys and ticks due meanwhile are delivered, the callbacks may run inside it. Throws
  // MachineClosed when closing.
  virtual void delay(MachineTime duration) = 0;
  // A delay that ends before this machine time delivers nothing (no key, tick or close) and only
  // moves the clock on, as long as the program makes no other call meanwhile; so a run of short
  // delays with nothing between them may be taken as one. now() where nothing is known ahead
  // (the window, whose keys come at any moment; the page keeps its keys back for a frame).
  virtual MachineTime quiet_until() { return now(); }

  // --- display ---
  // Switches to the 640 x 480 picture. False when this machine cannot show it. The window waits
  // until its main thread has opened the window.
  virtual bool enter_display() = 0;
  // The picture changed; `frame` stays valid and at the same place until restore_display(),
  // and the machine may read it then (headless: for a snap; the window copies it before the
  // game next waits).
  // Called after every drawing operation, so it must be cheap: it never waits for the picture
  // to be shown (at most for a lock that the main thread holds while it copies one).
  virtual void present(const Frame& frame) = 0;
  // Back to the start-up mode (the window closes). Called once, only after enter_display(). The
  // window waits until its main thread has closed the window.
  virtual void restore_display() = 0;

  // --- keyboard ---
  // Installs the handler (at start-up, before any wait); nullptr gives the keyboard back (at the
  // end, and before the handler goes away). Returns only when no call of the handler it
  // replaces is running: the window waits for a key in progress on its main thread.
  virtual void set_input_handler(InputHandler* handler) = 0;
  // The type-ahead queue that the machine's usual key handling fills (on the window from its
  // main thread: KeyQueue is safe for that).
  virtual KeyQueue& key_queue() = 0;

  // --- speaker and tone clock ---
  // The speaker goes off from now() on (the sound stopped at once). Waits for no other thread.
  // The speaker goes on only from a tick, through its ToneTick.
  virtual void speaker_off() = 0;
  // Starts the tone clock for `listener`; its first tick comes one period after now(). The clock
  // runs until stop_tone_clock() or until a tick returns stop_clock. Waits for a tick in
  // progress (of an earlier run) to finish first.
  virtual void start_tone_clock(ToneClockListener* listener) = 0;
  // Returns only when no tick is running or will run (a running tick's ToneTick has been
  // applied); harmless when the clock is not running. The listener may go away after it.
  // Never call it, or start_tone_clock(), with a lock held that the tick takes.
  virtual void stop_tone_clock() = 0;

  // --- console ---
  // Text for the host's standard output, as code-page-437 bytes ('\n' ends a line).
  virtual void console_write(std::string_view cp437) = 0;
  // Whether standard input or output is redirected away from the console.
  virtual bool console_redirected() const = 0;
  // Rings the console bell (a short beep). Waits for no other thread.
  virtual void bell() = 0;
  // The printer copy of text output (code-page-437 bytes).
  virtual void printer_write(std::string_view cp437) = 0;
  virtual std::optional<std::string> environment(const char* name) const = 0;
  // The program was held or let go, or its printer copy switched on or off (the window and the
  // page show it in their title). Game thread; never waits.
  virtual void show_program_state(bool held, bool printer_echo) = 0;
};

}  // namespace vl
