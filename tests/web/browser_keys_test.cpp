/*
 * Feeds browser key events to a BrowserKeyReader and checks the PC key events it appends. Small
 * helpers build presses and releases, run them through a reader and print the result for failure
 * messages. Where the queue's view matters, the event then goes through translate_key, which gives
 * a character and scan code pair or nothing. The reader remembers keys between events, so tests of
 * repeats and releases must pass all events of a key to the same reader.
 */
#include "machines/web/browser_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc_keyboard.h"

namespace vl {
namespace {

// One character the PC set has, at 0x82, and one it lacks, both as UTF-8 bytes.
constexpr const char* EAcute = "\xc3\xa9";
constexpr const char* Euro = "\xe2\x82\xac";

// Neither a repeat nor AltGr; a test that needs one of these sets it on the returned event. `mods`
// is taken as given, so pressing a modifier key does not set its flag by itself.
BrowserKey down(std::string_view code, std::string_view key, KeyModifiers mods = {}) {
  return BrowserKey{code, key, true, false, mods, false};
}
BrowserKey up(std::string_view code, std::string_view key, KeyModifiers mods = {}) {
  return BrowserKey{code, key, false, false, mods, false};
}

// One browser event may append no key, one or two, so the result's size need not match the
// input's. The reader belongs to the caller and keeps its state for a later call.
std::vector<PcKey> read(BrowserKeyReader& reader, const std::vector<BrowserKey>& keys) {
  std::vector<PcKey> out;
  for (const BrowserKey& k : keys) reader.on_key(k, out);
  return out;
}
// Starts with a fresh reader, so no key held in an earlier call affects the result.
std::vector<PcKey> read(const std::vector<BrowserKey>& keys) {
  BrowserKeyReader reader;
  return read(reader, keys);
}

// Scan codes and characters print in decimal: the press of "a" at position 0x10 reads "down 16
// char 97; ".
std::string describe(const std::vector<PcKey>& keys) {
  std::string s;
  for (const PcKey& k : keys) {
    const KeyEvent& e = k.event;
    s += std::string(e.down ? "down " : "up ") + (e.extended ? "E0 " : "") +
         std::to_string(e.scan) + " char " + std::to_string(e.layout_char) +
         (e.mods.ctrl ? " ctrl" : "") + (e.mods.shift ? " shift" : "") +
         (e.mods.alt ? " alt" : "") + (e.mods.num_lock ? " num" : "") +
         (k.to_queue ? "" : " not-queued") + "; ";
  }
  return s;
}

// A key going down, as the queue gets it: the position from `code`, the character from `key`.
TEST(BrowserKeys, KeyDownBecomesThePcKey) {
  struct Case {
    const char* name;
    BrowserKey key;
    KeyPair pair;
  };
  const KeyModifiers shift{.shift = true};
  const KeyModifiers ctrl{.ctrl = true};
  const KeyModifiers alt{.alt = true};
  // AltGr arrives with Ctrl and Alt both set, and only `alt_graph` tells it from a real
  // Ctrl+Alt+2. The pair must then hold the typed @.
  BrowserKey alt_gr = down("Digit2", "@", {.ctrl = true, .alt = true});
  alt_gr.alt_graph = true;
  // The pairs keep keys with the same legend apart. Up is {0, 0x48} on the keypad but {0xE0, 0x48}
  // as the grey key, and keypad Enter has 0xE0 in place of the scan code 0x1C. With Ctrl a letter
  // becomes its control code, C giving 3; with Alt the character is 0 and only the scan code tells
  // the key.
  const Case cases[] = {
      {"a on the AZERTY Q", down("KeyQ", "a"), {'a', 0x10}},
      {"Shift+A", down("KeyQ", "A", shift), {'A', 0x10}},
      {"e acute on the French 2", down("Digit2", EAcute), {0x82, 0x03}},
      {"AltGr+2 types @, not Ctrl+Alt+2", alt_gr, {'@', 0x03}},
      {"8 on the main row", down("Digit8", "8"), {'8', 0x09}},
      {"keypad 8 with Num Lock", down("Numpad8", "8"), {'8', 0x48}},
      {"keypad 8 without Num Lock", down("Numpad8", "ArrowUp"), {0, 0x48}},
      {"grey Up", down("ArrowUp", "ArrowUp"), {0xE0, 0x48}},
      {"Enter", down("Enter", "Enter"), {'\r', 0x1C}},
      {"keypad Enter", down("NumpadEnter", "Enter"), {'\r', 0xE0}},
      {"keypad slash", down("NumpadDivide", "/"), {'/', 0xE0}},
      {"Backspace", down("Backspace", "Backspace"), {'\b', 0x0E}},
      {"Space", down("Space", " "), {' ', 0x39}},
      {"F1", down("F1", "F1"), {0, 59}},
      {"Shift+F1", down("F1", "F1", shift), {0, 84}},
      {"F12", down("F12", "F12"), {0, 134}},
      {"Ctrl+C", down("KeyC", "c", ctrl), {3, 0x2E}},
      {"Alt+X", down("KeyX", "x", alt), {0, 0x2D}},
      {"Esc", down("Escape", "Escape"), {0x1B, 0x01}},
      {"the 102nd key", down("IntlBackslash", "<"), {'<', 0x56}},
  };
  for (const Case& c : cases) {
    const std::vector<PcKey> keys = read({c.key});
    // Must stop on failure, because keys[0] is read next.
    ASSERT_EQ(keys.size(), 1u) << c.name << ": " << describe(keys);
    EXPECT_TRUE(keys[0].to_queue) << c.name;
    const std::optional<KeyPair> pair = translate_key(keys[0].event);
    ASSERT_TRUE(pair) << c.name << ": " << describe(keys);
    EXPECT_EQ(pair->ch, c.pair.ch) << c.name;
    EXPECT_EQ(pair->scan, c.pair.scan) << c.name;
  }
}

// Break, pause and printer from the PC's keys and from their substitutes: a whole press and
// release at once, and the browser's own release and repeats of the key are dropped.
TEST(BrowserKeys, BreakPauseAndPrinterAreSentWhole) {
  struct Case {
    const char* name;
    BrowserKey key;
    std::uint8_t scan;
    bool extended;
  };
  const Case cases[] = {
      {"Ctrl+Pause is Ctrl+Break", down("Pause", "Pause", {.ctrl = true}), 0x46, true},
      {"Pause is Ctrl+Num Lock", down("Pause", "Pause"), 0x45, false},
      {"Ctrl+Alt+B", down("KeyB", "b", {.ctrl = true, .alt = true}), 0x46, true},
      {"Ctrl+Alt+P", down("KeyP", "p", {.ctrl = true, .alt = true}), 0x45, false},
      {"Ctrl+Alt+R", down("KeyR", "r", {.ctrl = true, .alt = true}), 0x37, true},
  };
  for (const Case& c : cases) {
    BrowserKeyReader reader;
    BrowserKey repeat = c.key;
    // A held key comes as further presses marked as repeats; this one must add nothing.
    repeat.repeat = true;
    BrowserKey release = c.key;
    release.down = false;
    const std::vector<PcKey> keys = read(reader, {c.key, repeat, release});
    // Three events in, two keys out: both come from the first press.
    ASSERT_EQ(keys.size(), 2u) << c.name << ": " << describe(keys);
    for (const PcKey& k : keys) {
      EXPECT_EQ(k.event.scan, c.scan) << c.name;
      EXPECT_EQ(k.event.extended, c.extended) << c.name;
      // Ctrl is set even for a plain Pause, which stands for Ctrl+Num Lock. Alt is clear even when
      // the substitute was typed with Ctrl+Alt, so the handler sees the PC's own combination.
      EXPECT_TRUE(k.event.mods.ctrl) << c.name;
      EXPECT_FALSE(k.event.mods.alt) << c.name;
    }
    EXPECT_TRUE(keys[0].event.down) << c.name;
    EXPECT_FALSE(keys[1].event.down) << c.name;
    // The next press of the same key is a key again.
    EXPECT_EQ(read(reader, {c.key}).size(), 2u) << c.name;
  }
}

TEST(BrowserKeys, CharactersWithoutAPositionOrOutsideTheCharacterSet) {
  // Typed without a key of its own (an input method, a composed character): no scan code.
  std::vector<PcKey> keys = read({down("", EAcute), up("", EAcute)});
  ASSERT_EQ(keys.size(), 2u) << describe(keys);
  EXPECT_EQ(keys[0].event.scan, 0);
  EXPECT_EQ(keys[0].event.layout_char, 0x82);
  EXPECT_TRUE(keys[0].event.down);
  EXPECT_FALSE(keys[1].event.down);
  // The character still reaches the queue, with 0 as its scan code.
  EXPECT_EQ(translate_key(keys[0].event), (KeyPair{0x82, 0}));
  // A character the PC lacks, and a dead key, reach the handler but not the queue.
  for (const BrowserKey& k :
       {down("KeyE", Euro, {.ctrl = true, .alt = true}), down("BracketLeft", "Dead")}) {
    keys = read({k});
    // The press is still delivered, only marked as not for the queue.
    ASSERT_EQ(keys.size(), 1u) << describe(keys);
    EXPECT_FALSE(keys[0].to_queue) << describe(keys);
  }
  // Keys the PC has no position for are nothing at all.
  for (const char* code : {"F13", "AudioVolumeUp", "Unidentified"})
    EXPECT_TRUE(read({down(code, "Unidentified")}).empty()) << code;
}

TEST(BrowserKeys, ModifiersAndReleasesGoToTheHandler) {
  const std::vector<PcKey> keys =
      read({down("ControlLeft", "Control", {.ctrl = true}), down("ShiftRight", "Shift"),
            down("AltRight", "Alt"), up("KeyA", "a"), up("ControlLeft", "Control")});
  ASSERT_EQ(keys.size(), 5u) << describe(keys);
  EXPECT_EQ(keys[0].event.scan, 0x1D);
  EXPECT_FALSE(keys[0].event.extended);
  EXPECT_EQ(keys[1].event.scan, 0x36);
  EXPECT_EQ(keys[2].event.scan, 0x38);
  // Right Alt shares the scan code 0x38 with left Alt, so the E0 prefix is what tells them apart.
  EXPECT_TRUE(keys[2].event.extended);
  EXPECT_FALSE(keys[3].event.down);
  EXPECT_EQ(keys[3].event.scan, 0x1E);
  // Modifier presses and releases of any key give no pair, so nothing here would put a character
  // in the queue.
  for (const PcKey& k : keys) EXPECT_FALSE(translate_key(k.event)) << describe({k});
}

}  // namespace
}  // namespace vl
