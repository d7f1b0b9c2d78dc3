// A recorded key, read back by the headless machine's key script, must give the game the same
// key; a recorded wait must come back as exactly the same span of machine time.
#include "machines/window/core/key_recorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "machines/headless/key_script.h"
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

TEST(KeyRecorder, TypedAndNamedKeysReplayToTheSameQueueEntry) {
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

TEST(KeyRecorder, HandlerKeysAndKeysThatDidNothing) {
  KeyModifiers ctrl, ctrl_alt;
  ctrl.ctrl = true;
  ctrl_alt.ctrl = ctrl_alt.alt = true;
  EXPECT_EQ(key_script_line(event(0x46, true, ctrl), true, std::nullopt), "key Ctrl+Break");
  EXPECT_EQ(key_script_line(event(0x46, true, ctrl_alt), true, std::nullopt), "key Ctrl+Break");
  EXPECT_EQ(key_script_line(event(0x45, false, ctrl), true, std::nullopt), "key Ctrl+NumLock");
  EXPECT_EQ(key_script_line(event(0x37, true, ctrl), false, KeyPair{0, 0x72}), "key Ctrl+PrtSc");
  // Swallowed while held: the key that lets the program go.
  EXPECT_EQ(key_script_line(event(0x2D, false), true, std::nullopt), "key X");
  // Neither swallowed nor queued (Shift alone, a key the queue cannot hold): nothing to write.
  EXPECT_EQ(key_script_line(event(0x2A, false), false, std::nullopt), "");
}

TEST(KeyRecorder, WaitsComeBackToTheCycle) {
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

namespace fs = std::filesystem;

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The files in `dir` other than `except`.
std::vector<fs::path> others(const fs::path& dir, const fs::path& except) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path() != except) found.push_back(entry.path());
  return found;
}

TEST(KeyRecorder, KeysReachTheDiskAsTheyArePlayedAndTheOldFileOnlyAtTheEnd) {
  const fs::path dir = fs::path(testing::TempDir()) / "vl_recorder_streams";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path path = dir / "game.keys";
  std::ofstream(path) << "the old game";
  // Through a symbolic link, like every other output.
  fs::create_symlink("game.keys", dir / "link.keys");
  KeyRecorder recorder((dir / "link.keys").string());
  std::string error;
  ASSERT_TRUE(recorder.open(&error)) << error;
  const MachineTime second{TimerClockHz};
  KeyModifiers ctrl;
  ctrl.ctrl = true;
  recorder.key_down(second, event(0x46, false, ctrl), true, std::nullopt);
  // Already on the disk, under a name of its own beside the file: a crash now keeps it.
  const std::vector<fs::path> unfinished = others(dir, path);
  ASSERT_EQ(unfinished.size(), 2u);  // the link and the recording so far
  const fs::path partial = unfinished[0] == dir / "link.keys" ? unfinished[1] : unfinished[0];
  EXPECT_EQ(partial.filename().string().rfind("game.keys.unfinished-", 0), 0u) << partial;
  const std::string so_far = slurp(partial);
  EXPECT_NE(so_far.find("\nwait 1000.000000\nkey Ctrl+Break\n"), std::string::npos) << so_far;
  EXPECT_EQ(slurp(path), "the old game");

  recorder.closed(2 * second);
  ASSERT_TRUE(recorder.finish(&error)) << error;
  EXPECT_TRUE(fs::is_symlink(dir / "link.keys"));
  EXPECT_EQ(slurp(path), so_far + "wait 1000.000000\n");
  EXPECT_EQ(others(dir, path), std::vector<fs::path>{dir / "link.keys"});
  fs::remove_all(dir);
}

TEST(KeyRecorder, LinesThatCameOutOfOrderAreSortedAtTheEnd) {
  const fs::path path = fs::path(testing::TempDir()) / "vl_recorder_sorted.keys";
  KeyRecorder recorder(path.string());
  std::string error;
  ASSERT_TRUE(recorder.open(&error)) << error;
  const MachineTime ms{TimerClockHz / 1000};
  KeyModifiers ctrl;
  ctrl.ctrl = true;
  recorder.key_down(20 * ms, event(0x46, false, ctrl), true, std::nullopt);
  recorder.key_down(10 * ms, event(0x45, false, ctrl), true, std::nullopt);
  recorder.closed(30 * ms);
  ASSERT_TRUE(recorder.finish(&error)) << error;
  const std::string text = slurp(path);
  const std::string wait = wait_line(10 * ms) + "\n";
  EXPECT_NE(text.find(wait + "key Ctrl+NumLock\n" + wait + "key Ctrl+Break\n" + wait),
            std::string::npos)
      << text;
  fs::remove(path);
}

TEST(KeyRecorder, PathThatCannotBeAFileIsRefusedBeforeThePlay) {
  KeyRecorder recorder(testing::TempDir());
  std::string error;
  EXPECT_FALSE(recorder.open(&error));
  EXPECT_NE(error.find(": Is a directory"), std::string::npos) << error;
}

}  // namespace
}  // namespace vl
