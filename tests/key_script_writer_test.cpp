// A recorded key, read back by the headless machine's key script, must give the game the same
// key; a recorded wait must come back as exactly the same span of machine time.
#include "platform/key_script/key_script_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/key_script/key_names.h"
#include "platform/key_script/key_script.h"
#include "platform/pc_keyboard.h"

namespace vl {
namespace {

KeyEvent event(std::uint8_t scan, bool extended, KeyModifiers mods = {}, int layout_char = -1) {
  return KeyEvent{scan, extended, true, mods, layout_char};
}

// The queue entry of the key that the script line presses (the main key's going down).
std::optional<KeyPair> replayed(const std::string& line) {
  KeyScript script = parse_key_script(line + "\n");
  EXPECT_FALSE(script.at_end());
  const KeyPress press = press_events(script.step().chord);
  for (const KeyEvent& e : press) {
    if (!e.down) continue;
    if (auto pair = translate_key(e)) return pair;
  }
  return std::nullopt;
}

TEST(KeyScriptWriter, TypedAndNamedKeysReplayToTheSameQueueEntry) {
  KeyModifiers ctrl, shift, alt, num;
  ctrl.ctrl = true;
  shift.shift = true;
  alt.alt = true;
  num.num_lock = true;
  struct Case {
    KeyEvent key;
    const char* line;
    bool whole_pair;  // an extended key: scan code too; else the character is what counts
  };
  const Case cases[] = {
      {event(0x09, false), "type 8", false},                // main-row 8
      {event(0x48, false, num), "type 8", false},           // keypad 8, Num Lock on
      {event(0x1C, false), "type \\r", false},              // Enter
      {event(0x0E, false), "type \\b", false},              // Backspace
      {event(0x01, false), "type \\e", false},              // Esc
      {event(0x39, false), "type \\x20", false},            // Space
      {event(0x04, false, shift), "type \\x23", false},     // Shift+3: # would start a comment
      {event(0x2B, false), "type \\x5C", false},            // backslash
      {event(0x2E, false, ctrl), "type \\x03", false},      // Ctrl+C
      {event(0x00, false, {}, 0x82), "type \\x82", false},  // é from the player's layout
      {event(0x10, false, {}, 'a'), "type a", false},       // AZERTY: US Q's place types a
      {event(0x48, true), "key Up", true},
      {event(0x4B, true), "key Left", true},
      {event(0x47, true), "key Home", true},
      {event(0x53, true), "key Del", true},
      {event(0x52, true), "key Ins", true},
      // Keypad 8 with Num Lock off is (0, 48h), the grey Up (E0h, 48h): the script names only the
      // grey one, and the game reads both as the same extended key.
      {event(0x48, false), "key Up", false},
      {event(0x3B, false), "key F1", true},
      {event(0x58, false), "key F12", true},
      {event(0x4D, true, ctrl), "key Ctrl+Right", true},
      {event(0x2D, false, alt), "key Alt+X", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::optional<KeyPair> original = translate_key(c.key);
    ASSERT_TRUE(original.has_value());
    const std::string line = key_script_line(c.key, false, original);
    EXPECT_EQ(line, c.line);
    const std::optional<KeyPair> again = replayed(line);
    ASSERT_TRUE(again.has_value());
    const auto extended = [](std::uint8_t ch) { return ch == 0 || ch == 0xE0; };
    if (extended(original->ch)) {
      EXPECT_TRUE(extended(again->ch));
      EXPECT_EQ(again->scan, original->scan);
    } else {
      EXPECT_EQ(again->ch, original->ch);
    }
    if (c.whole_pair) {
      EXPECT_EQ(again->scan, original->scan);
    }
  }
}

TEST(KeyScriptWriter, HandlerKeysAndKeysThatDidNothing) {
  KeyModifiers ctrl, ctrl_alt;
  ctrl.ctrl = true;
  ctrl_alt.ctrl = ctrl_alt.alt = true;
  EXPECT_EQ(key_script_line(event(0x46, true, ctrl), true, std::nullopt), "key Ctrl+Break");
  EXPECT_EQ(key_script_line(event(0x46, true, ctrl_alt), true, std::nullopt), "key Ctrl+Break");
  EXPECT_EQ(key_script_line(event(0x45, false, ctrl), true, std::nullopt), "key Ctrl+NumLock");
  EXPECT_EQ(key_script_line(event(0x37, true, ctrl), false, KeyPair{0, 0x72}), "key Ctrl+PrtSc");
  // Swallowed while held: the key that lets the program go.
  EXPECT_EQ(key_script_line(event(0x2D, false), true, std::nullopt), "key X");
  // Keypad minus and plus type the same with Num Lock on or off; the one that lets the program
  // go is written too.
  KeyModifiers num;
  num.num_lock = true;
  EXPECT_EQ(key_script_line(event(0x4A, false), true, std::nullopt), "key KP-");
  EXPECT_EQ(key_script_line(event(0x4E, false, num), true, std::nullopt), "key KP+");
  // Swallowed while held, Alt and the lock keys let nothing go: only the lock keys that the
  // script names are written, a modifier alone never is.
  EXPECT_EQ(key_script_line(event(0x38, false), true, std::nullopt), "");
  EXPECT_EQ(key_script_line(event(0x46, true), true, std::nullopt), "");
  // Neither swallowed nor queued (Shift alone, a key the queue cannot hold): nothing to write.
  EXPECT_EQ(key_script_line(event(0x2A, false), false, std::nullopt), "");
}

// Every key that the recorder names, alone or held with Num Lock on or off, read back by the
// script's reader, gives the game the same queue entry (a grey key standing for the keypad's
// with Num Lock off), or, for a key that puts none, the same key.
TEST(KeyScriptWriter, EveryNamedKeyReadsBackAsTheSameKey) {
  int named = 0;
  for (int code = 1; code <= 0x58; ++code) {
    for (bool extended : {false, true}) {
      for (bool num_lock : {false, true}) {
        KeyModifiers mods;
        mods.num_lock = num_lock;
        const KeyEvent key = event(static_cast<std::uint8_t>(code), extended, mods);
        const std::string name = key_name(key);
        if (name.empty()) continue;
        ++named;
        SCOPED_TRACE(name);
        const std::optional<NamedKey> back = key_by_name(name);
        ASSERT_TRUE(back.has_value());
        KeyModifiers back_mods;
        back_mods.num_lock = back->keypad;
        const std::optional<KeyPair> original = translate_key(key);
        const std::optional<KeyPair> again =
            translate_key(KeyEvent{back->scan, back->extended, true, back_mods, -1});
        ASSERT_EQ(original.has_value(), again.has_value());
        if (!original) {
          EXPECT_EQ(back->scan, code);
          EXPECT_EQ(back->extended, extended);
        } else if (original->ch == 0 || original->ch == 0xE0) {
          EXPECT_TRUE(again->ch == 0 || again->ch == 0xE0);
          EXPECT_EQ(again->scan, original->scan);
        } else {
          EXPECT_EQ(again->ch, original->ch);
        }
      }
    }
  }
  // Every name of the table, F1 to F12, the letters and the digits.
  EXPECT_GT(named, 60);
}

TEST(KeyScriptWriter, WaitsComeBackToTheCycle) {
  // Every span up to a few periods of the tone clock, and long ones.
  for (std::int64_t cycles = 0; cycles < 20'000; ++cycles) {
    const std::string line = wait_line(MachineTime{cycles});
    KeyScript script = parse_key_script(line + "\n");
    ASSERT_EQ(script.step().wait, MachineTime{cycles}) << line;
  }
  for (std::int64_t cycles : {std::int64_t{1'193'180} * 3600 + 7, std::int64_t{103'090'751'999}}) {
    const std::string line = wait_line(MachineTime{cycles});
    EXPECT_EQ(parse_key_script(line + "\n").step().wait, MachineTime{cycles}) << line;
  }
  EXPECT_EQ(wait_line(MachineTime{2048}), "wait 1.716422");
}

}  // namespace
}  // namespace vl
