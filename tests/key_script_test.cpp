#include "platform/headless/key_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc_keyboard.h"

namespace vl {
namespace {

// The queue entries that a script's presses make, through the PC key translation.
std::vector<KeyPair> pairs_of(const std::string& script) {
  std::vector<KeyPair> pairs;
  for (const ScriptItem& item : parse_key_script(script).items) {
    for (const KeyEvent& event : item.keys) {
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
  const auto items = parse_key_script("key Ctrl+Break").items;
  ASSERT_EQ(items.size(), 1u);
  const auto& keys = items[0].keys;
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_TRUE(keys[0].down && keys[0].scan == 0x1D && keys[0].mods.ctrl);
  EXPECT_TRUE(keys[1].down && keys[1].scan == 0x46 && keys[1].extended && keys[1].mods.ctrl);
  EXPECT_TRUE(!keys[2].down && keys[2].scan == 0x46);
  EXPECT_TRUE(!keys[3].down && keys[3].scan == 0x1D && !keys[3].mods.ctrl);
  EXPECT_FALSE(items[0].needs_room);
}

TEST(KeyScript, WaitIdleSnapAndComments) {
  const auto items = parse_key_script("# a game\n\nwait 250\nidle\nsnap out.png\n").items;
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].kind, ScriptItem::Kind::wait);
  EXPECT_EQ(items[0].wait, nearest_machine_time(std::chrono::microseconds{250'000}));
  EXPECT_EQ(items[1].kind, ScriptItem::Kind::idle);
  EXPECT_EQ(items[2].kind, ScriptItem::Kind::snap);
  EXPECT_EQ(items[2].file, "out.png");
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
      {"key Ctrl+", "line 1: unknown key"},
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

}  // namespace
}  // namespace vl
