// What every host's key reader shares: the keys sent whole and the keypad's Num Lock.
#include "platform/host_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/pc_codes.h"

namespace vl {
namespace {

// Modifier letters: c Ctrl, s Shift, a Alt.
KeyModifiers mods(std::string_view letters) {
  KeyModifiers m;
  m.ctrl = letters.find('c') != std::string_view::npos;
  m.shift = letters.find('s') != std::string_view::npos;
  m.alt = letters.find('a') != std::string_view::npos;
  return m;
}

TEST(HostKeys, BreakPauseAndPrinterAndTheirSubstitutesAreSentWhole) {
  using enum WholeKeyCandidate;
  struct Case {
    WholeKeyCandidate key;
    const char* held;
    std::optional<PcScan> sent;  // nothing: an ordinary key
    const char* sent_mods;       // the modifiers that the PC key carries
  };
  const PcScan brk{scan::ScrollLock, true}, pause_key{scan::NumLock, false},
      printer{scan::PadStar, true};
  const Case cases[] = {
      {pause, "", pause_key, "c"},  // Pause alone is Ctrl+Num Lock
      {pause, "s", pause_key, "cs"},
      {pause, "c", brk, "c"},  // Ctrl+Pause is Ctrl+Break
      {pause, "ca", brk, "ca"},
      {letter_b, "ca", brk, "c"},  // the substitutes leave Alt out
      {letter_p, "ca", pause_key, "c"},
      {letter_r, "ca", printer, "c"},
      {letter_r, "csa", printer, "cs"},
      {letter_b, "c", std::nullopt, ""},  // Ctrl+B, Alt+P, R: ordinary keys
      {letter_p, "a", std::nullopt, ""},
      {letter_r, "", std::nullopt, ""},
      {other, "ca", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.key)) + " with '" + c.held + "'");
    const std::optional<KeyEvent> sent = whole_press(c.key, mods(c.held));
    ASSERT_EQ(sent.has_value(), c.sent.has_value());
    if (!sent) continue;
    EXPECT_EQ(sent->scan, c.sent->scan);
    EXPECT_EQ(sent->extended, c.sent->extended);
    EXPECT_TRUE(sent->down);
    const KeyModifiers want = mods(c.sent_mods);
    EXPECT_EQ(sent->mods.ctrl, want.ctrl);
    EXPECT_EQ(sent->mods.shift, want.shift);
    EXPECT_EQ(sent->mods.alt, want.alt);
  }
}

TEST(HostKeys, AWholeKeyGoesDownAndUpAtOnce) {
  std::vector<PcKey> out;
  KeyEvent key{scan::NumLock, false, false, mods("c")};
  key.layout_char = 0x82;
  append_press_and_release(key, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_TRUE(out[0].event.down);
  EXPECT_FALSE(out[1].event.down);
  for (const PcKey& k : out) {
    EXPECT_EQ(k.event.scan, scan::NumLock);
    EXPECT_TRUE(k.event.mods.ctrl);
    EXPECT_EQ(k.event.layout_char, 0x82);
    EXPECT_TRUE(k.to_queue);
  }
}

TEST(HostKeys, TheKeypadTellsNumLockByWhatItTyped) {
  struct Case {
    char32_t typed;
    bool shift;
    bool num_lock;
  };
  const Case cases[] = {
      {U'8', false, true}, {U'0', false, true}, {U'.', false, true},
      {U',', false, true}, {U'8', true, false},  // Shift with Num Lock on gives the cursor key
      {0, false, false},                         // no text: a cursor key
      {0, true, true},                           // a cursor key with Shift held: Num Lock is on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.typed)) + (c.shift ? " with Shift" : ""));
    EXPECT_EQ(keypad_num_lock(c.typed, c.shift), c.num_lock);
  }
}

}  // namespace
}  // namespace vl
