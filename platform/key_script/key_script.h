// The headless machine's key script: one command a line, '#' starts a comment.
//   type TEXT   key NAME   wait MS   idle   snap FILE.png   redirected
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_queue.h"
#include "platform/machine.h"
#include "platform/pc_keyboard.h"

namespace vl {

// Limits on what a script may ask for: it is read whole into memory.
inline constexpr std::size_t MaxKeyScriptBytes = 16 * 1024 * 1024;
inline constexpr std::size_t MaxKeyScriptLineBytes = 4096;
// The most that a script's waits may add up to: within the range of every count of its time,
// to the nanosecond (292 years) and to the sample.
inline constexpr int MaxKeyScriptDays = 100'000;
inline constexpr MachineTime MaxKeyScriptTime{std::int64_t{MaxKeyScriptDays} * 86'400 *
                                              TimerClockHz};

// One key with the modifiers held around it.
struct KeyChord {
  std::uint8_t scan = 0;
  bool extended = false;
  KeyModifiers mods;
  int layout_char = -1;  // the byte the player's layout types, for a key the US table lacks
};

// The events of one press: modifiers down, the key down and up, modifiers up, each carrying
// the modifier state it leaves.
struct KeyPress {
  std::array<KeyEvent, 8> events{};
  std::size_t count = 0;
  const KeyEvent* begin() const { return events.data(); }
  const KeyEvent* end() const { return events.data() + count; }
};
KeyPress press_events(const KeyChord& chord);

// Presses `chord` as the keyboard does on every machine: each event goes to the keyboard
// handler first (`handler_takes(event)` is whether it swallowed it), else into the queue as the
// PC turns it into a key code.
template <class HandlerTakes>
void press_chord(const KeyChord& chord, KeyQueue& queue, HandlerTakes&& handler_takes) {
  for (const KeyEvent& event : press_events(chord)) {
    if (handler_takes(event)) continue;
    if (const auto pair = translate_key(event)) queue.push(*pair);
  }
}

// Whether the press is held back while the type-ahead queue is full: Break and Pause are taken
// by the keyboard handler, and Num Lock, Shift, Ctrl and Alt alone type nothing.
bool needs_room(const KeyChord& chord);

// What the script does, one step at a time: a press (each byte that `type` types is one), a
// wait, an idle or a snap. It costs about its own size in memory: a `type` line keeps only its
// bytes, and every other line a few bytes more than its text.
class KeyScript {
 public:
  enum class Kind : std::uint8_t { press, wait, idle, snap };
  struct Step {
    Kind kind = Kind::idle;
    int line = 0;           // line of the script, for messages
    KeyChord chord;         // press
    MachineTime wait{};     // wait
    std::string_view file;  // snap; valid as long as the script
  };

  bool at_end() const { return next_item_ == items_.size(); }
  // The step at the cursor; not at_end().
  Step step() const;
  Kind kind() const { return kind_of(items_[next_item_]); }
  void advance();

  // Leaves out the snaps, for runs that must write no file.
  void drop_snaps();

  // The script's `redirected` line: the run it replays had its standard output redirected, so
  // the replay must count it as redirected too (the program leaves out its key prompt then).
  bool redirected() const { return redirected_; }
  // What its waits add up to: the machine time of its last step.
  MachineTime length() const { return length_; }

  // The heap memory the script holds.
  std::size_t memory_bytes() const { return items_.capacity() * sizeof(Item) + text_.capacity(); }

 private:
  friend KeyScript parse_key_script(std::string_view text);
  enum class ItemKind : std::uint8_t { key, type, wait, idle, snap };
  struct Item {
    ItemKind kind = ItemKind::idle;
    std::uint8_t scan = 0;   // key
    std::uint8_t flags = 0;  // key: extended and the modifiers, one bit each
    std::uint32_t line = 0;
    // type, snap: where the bytes start in text_, and how many. wait: whole milliseconds in
    // `first` with `size` 0, or a time to the cycle (`first` its low 32 bits, `size` - 1 its
    // high ones).
    std::uint32_t first = 0;
    std::uint32_t size = 0;
  };
  static Kind kind_of(const Item& item);
  static MachineTime wait_of(const Item& item);

  std::vector<Item> items_;
  std::string text_;  // the bytes that `type` lines type and the names of the snaps
  std::size_t next_item_ = 0;
  std::size_t next_byte_ = 0;  // within a `type` item
  bool redirected_ = false;
  MachineTime length_{};
};

class KeyScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws KeyScriptError, whose message names the line ("line 3: unknown key 'Foo'") and quotes
// at most the first 80 bytes of what it did not understand.
KeyScript parse_key_script(std::string_view text);

// The script in `path` ("-": standard input), at most MaxKeyScriptBytes. On failure returns
// false with "path: reason" in `error`.
bool read_key_script(const std::string& path, std::string* text, std::string* error);
// read_key_script and parse_key_script: on failure false with "path: reason" or
// "path: line N: reason" in `error`.
bool load_key_script(const std::string& path, KeyScript* script, std::string* error);

}  // namespace vl
