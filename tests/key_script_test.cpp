#include "platform/key_script/key_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc_keyboard.h"

namespace vl {
namespace {

// A step of a script, with its own copy of a snap's file name.
struct Step : KeyScript::Step {
  std::string file;
};

// Every step of a script, in order.
std::vector<Step> steps_of(std::string_view text) {
  std::vector<Step> steps;
  for (KeyScript script = parse_key_script(text); !script.at_end(); script.advance()) {
    const KeyScript::Step step = script.step();
    steps.push_back({step, std::string(step.file)});
  }
  return steps;
}

// The queue entries that a script's presses make, through the PC key translation.
std::vector<KeyPair> pairs_of(const std::string& script) {
  std::vector<KeyPair> pairs;
  for (const Step& step : steps_of(script)) {
    if (step.kind != KeyScript::Kind::press) continue;
    for (const KeyEvent& event : press_events(step.chord)) {
      if (auto pair = translate_key(event)) pairs.push_back(*pair);
    }
  }
  return pairs;
}

TEST(KeyScript, TypeMakesTheKeysOfEachByte) {
  const std::vector<KeyPair> expected{{'1', 0x02},  {'2', 0x03},  {'%', 0x06},  {'A', 0x1E},
                                      {'\r', 0x1C}, {'\t', 0x0F}, {0x1B, 0x01}, {'\b', 0x0E},
                                      {'\\', 0x2B}, {' ', 0x39},  {0x82, 0x00}};
  EXPECT_EQ(pairs_of("type 12%A\\r\\t\\e\\b\\\\ \\x82"), expected);
}

TEST(KeyScript, TypeKeepsBlanksAndHashes) {
  const std::vector<KeyPair> expected{{' ', 0x39}, {'5', 0x06}, {'#', 0x04}, {' ', 0x39}};
  EXPECT_EQ(pairs_of("type  5# "), expected);
}

TEST(KeyScript, TypeStopsAtACommentAfterABlank) {
  const std::vector<KeyPair> six{{'6', 0x07}};
  EXPECT_EQ(pairs_of("type 6 # then 5"), six);
  EXPECT_EQ(pairs_of("type 6\t\t# then 5"), six);
  const std::vector<KeyPair> hash{{'a', 0x1E}, {' ', 0x39}, {'#', 0x04}};
  EXPECT_EQ(pairs_of("type a \\x23"), hash);
}

TEST(KeyScript, NamedKeysAndModifiers) {
  struct Case {
    const char* line;
    KeyPair pair;
  };
  const Case cases[] = {
      {"key Up", {0xE0, 72}},
      {"key F1", {0, 59}},
      {"key Shift+F1", {0, 84}},
      {"key F12", {0, 134}},
      {"key Ctrl+C", {3, 0x2E}},
      {"key Alt+X", {0, 45}},
      {"key KP8", {'8', 0x48}},
      {"key KPEnter", {13, 0xE0}},
      {"key Ctrl+PrtSc", {0, 114}},
      {"key Esc", {27, 0x01}},
      {"key Space", {' ', 0x39}},
      {"key KP+", {'+', 0x4E}},
      {"key ctrl+t  # comment", {20, 0x14}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::vector<KeyPair> expected{c.pair};
    EXPECT_EQ(pairs_of(c.line), expected);
  }
}

TEST(KeyScript, ModifiersGoDownBeforeAndUpAfterTheKey) {
  const auto steps = steps_of("key Ctrl+Break");
  ASSERT_EQ(steps.size(), 1u);
  const KeyPress press = press_events(steps[0].chord);
  ASSERT_EQ(press.count, 4u);
  const auto& keys = press.events;
  EXPECT_TRUE(keys[0].down && keys[0].scan == 0x1D && keys[0].mods.ctrl);
  EXPECT_TRUE(keys[1].down && keys[1].scan == 0x46 && keys[1].extended && keys[1].mods.ctrl);
  EXPECT_TRUE(!keys[2].down && keys[2].scan == 0x46);
  EXPECT_TRUE(!keys[3].down && keys[3].scan == 0x1D && !keys[3].mods.ctrl);
  EXPECT_FALSE(needs_room(steps[0].chord));
}

TEST(KeyScript, WaitIdleSnapAndComments) {
  const auto items = steps_of("# a game\n\nwait 250\nidle\nsnap out.png\nwait 86400000\n");
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].kind, KeyScript::Kind::wait);
  EXPECT_EQ(items[0].wait, nearest_machine_time(std::chrono::microseconds{250'000}));
  EXPECT_EQ(items[0].line, 3);
  EXPECT_EQ(items[1].kind, KeyScript::Kind::idle);
  EXPECT_EQ(items[2].kind, KeyScript::Kind::snap);
  EXPECT_EQ(items[2].file, "out.png");
  EXPECT_EQ(items[3].wait, std::chrono::hours(24));
}

// `redirected` is a note about the whole run, not a step: wherever it stands, the steps around
// it are as without it.
TEST(KeyScript, RedirectedIsANoteOfTheWholeScript) {
  EXPECT_FALSE(parse_key_script("idle\ntype 5\n").redirected());
  const KeyScript noted = parse_key_script("idle\nredirected # stdout was a file\ntype 5\n");
  EXPECT_TRUE(noted.redirected());
  const auto items = steps_of("idle\nredirected\ntype 5\n");
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].kind, KeyScript::Kind::idle);
  EXPECT_EQ(items[1].kind, KeyScript::Kind::press);
}

// Recorded scripts give their waits to the nanosecond, which names each cycle of the timer's
// clock (838 ns): the nearest cycle is taken.
TEST(KeyScript, WaitsWithDecimalsTakeTheNearestCycle) {
  const std::pair<const char*, std::int64_t> cases[] = {
      {"wait 1.5", 1790},                         // 1789.77 cycles
      {"wait 0.000838", 1},                       // 0.99989
      {"wait 0.000419", 0},                       // 0.49994
      {"wait 0.00042", 1},                        // 0.50114
      {"wait 1.716", 2047},                       // 2047.46
      {"wait 1.716425", 2048},                    // 2048.00: one period of the tone clock
      {"wait 250.0", 298'295},                    // as wait 250
      {"wait 86400000.000000", 103'090'752'000},  // 24 h, past 32 bits
      {"wait 3600000.000001", 4'295'448'000},     // 1 h; a nanosecond more is no cycle yet
  };
  for (const auto& [script, cycles] : cases) {
    SCOPED_TRACE(script);
    const auto items = steps_of(script);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].wait, MachineTime{cycles});
  }
  EXPECT_EQ(steps_of("wait 250.0")[0].wait, steps_of("wait 250")[0].wait);
}

TEST(KeyScript, ErrorsNameTheLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"idle\njump 3", "line 2: unknown command 'jump'"},
      {"key Hyper", "line 1: unknown key 'Hyper'"},
      {"\n\nwait soon", "line 3: wait needs"},
      {"wait -5", "line 1: wait needs"},
      {"type \\q", "line 1: unknown escape"},
      {"type \\x4", "line 1: \\x needs two hexadecimal digits"},
      {"type", "line 1: type needs a text"},
      {"snap", "line 1: snap needs a file name"},
      {"idle now", "line 1: idle takes no argument"},
      {"redirected yes", "line 1: redirected takes no argument"},
      {"key Ctrl+", "line 1: unknown key"},
      {"wait 86400001", "line 1: wait needs"},
      {"wait 86400000.5", "line 1: wait needs"},
      {"wait 1.", "line 1: wait needs"},
      {"wait .5", "line 1: wait needs"},
      {"wait 1.1234567", "line 1: wait needs"},
      {"wait 1.-5", "line 1: wait needs"},
      {"wait 1.5ms", "line 1: wait needs"},
      {"wait 99999999999999999999", "line 1: wait needs"},
      {"type \\\x01", "line 1: unknown escape '\\\\x01'"},
  };
  for (const auto& [script, message] : cases) {
    SCOPED_TRACE(script);
    try {
      parse_key_script(script);
      ADD_FAILURE() << "no error";
    } catch (const KeyScriptError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(message, 0), 0u) << e.what();
    }
  }
}

TEST(KeyScript, MessagesQuoteAtMostTheFirst80BytesOfALine) {
  const std::string long_name(5000, 'x');
  const std::string eighty(80, 'x');
  std::string nuls;
  for (int i = 0; i < 80; ++i) nuls += "\\x00";
  const std::pair<std::string, std::string> cases[] = {
      {"jump" + long_name.substr(0, 1000),
       "line 1: unknown command 'jump" + eighty.substr(4) + "'..."},
      {"key " + long_name.substr(0, 200), "line 1: unknown key '" + eighty + "'..."},
      {"idle\n" + std::string(5000, '\0'), "line 2: longer than 4096 bytes: '" + nuls + "'..."},
      {"\x01\xFFjump", "line 1: unknown command '\\x01\\xFFjump'"},
  };
  for (const auto& [script, message] : cases) {
    SCOPED_TRACE(message);
    try {
      parse_key_script(script);
      ADD_FAILURE() << "no error";
    } catch (const KeyScriptError& e) {
      EXPECT_EQ(e.what(), message);
    }
  }
}

TEST(KeyScript, TooLongAScriptIsRefused) {
  const std::string huge(MaxKeyScriptBytes + 1, '\n');
  try {
    parse_key_script(huge);
    ADD_FAILURE() << "no error";
  } catch (const KeyScriptError& e) {
    EXPECT_EQ(std::string(e.what()), "longer than a key script may be (16 MiB)");
  }
  // At the limit it is read: every line is empty.
  EXPECT_TRUE(parse_key_script(huge.substr(1)).at_end());
}

TEST(KeyScript, CostsAboutItsOwnSizeInMemory) {
  // A long game typed ahead, in lines of 60 keys: a byte a key and a few per line.
  std::string typed;
  for (int i = 0; i < 2000; ++i) typed += "type " + std::string(60, "8456"[i % 4]) + "\n";
  const KeyScript script = parse_key_script(typed);
  EXPECT_EQ(steps_of(typed).size(), 2000u * 60);
  EXPECT_LE(script.memory_bytes(), typed.size() * 12 / 10) << typed.size();

  // Short lines of other commands cost at most a few times their text.
  std::string keys;
  for (int i = 0; i < 20000; ++i) keys += i % 2 ? "key Up\n" : "wait 5\n";
  EXPECT_LE(parse_key_script(keys).memory_bytes(), keys.size() * 3) << keys.size();
}

TEST(KeyScript, ReadingNamesThePathAndTheReason) {
  const std::string dir = testing::TempDir();
  std::string text, error;
  EXPECT_FALSE(read_key_script(dir, &text, &error));
  EXPECT_EQ(error, dir + ": Is a directory");
  EXPECT_FALSE(read_key_script(dir + "/no-such.keys", &text, &error));
  EXPECT_EQ(error, dir + "/no-such.keys: No such file or directory");
  // A file that opens but cannot be read (as root too: its first page is not mapped).
  EXPECT_FALSE(read_key_script("/proc/self/mem", &text, &error));
  EXPECT_EQ(error, "/proc/self/mem: Input/output error");
  // A device that never ends is cut off at the limit.
  EXPECT_FALSE(read_key_script("/dev/zero", &text, &error));
  EXPECT_EQ(error, "/dev/zero: longer than a key script may be (16 MiB)");
}

}  // namespace
}  // namespace vl
