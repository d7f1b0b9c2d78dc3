#include "platform/stand_in_keys.h"

#include <gtest/gtest.h>

#include "platform/pc_keyboard.h"

namespace vl {
namespace {

KeyEvent key(std::uint8_t scan, bool extended, bool num_lock, bool shift = false) {
  KeyEvent event;
  event.scan = scan;
  event.extended = extended;
  event.mods.num_lock = num_lock;
  event.mods.shift = shift;
  return event;
}

// With the arrows typing digits the game gets the main row's digit, as a typed one, whatever Num
// Lock and Shift say; the keypad's digits and every other key are left alone.
TEST(StandInKeys, ArrowsTypeTheDigitsOfTheirDirection) {
  struct Case {
    const char* name;
    KeyEvent event;
    KeyPair typed;
  };
  const Case cases[] = {
      {"grey Up", key(0x48, true, false), {'8', 0x09}},
      {"grey Left, Num Lock on", key(0x4B, true, true), {'4', 0x05}},
      {"grey Down with Shift", key(0x50, true, false, true), {'5', 0x06}},
      {"grey Right", key(0x4D, true, false), {'6', 0x07}},
      {"keypad Up, Num Lock off", key(0x48, false, false), {'8', 0x09}},
      {"keypad 8, Num Lock on", key(0x48, false, true), {'8', 0x48}},
      {"grey Home", key(0x47, true, false), {0xE0, 0x47}},
      {"main-row 2", key(0x03, false, false), {'2', 0x03}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const KeyEvent down = arrow_as_digit(c.event);
    EXPECT_EQ(translate_key(down), c.typed);
    KeyEvent release = c.event;
    release.down = false;
    const KeyEvent up = arrow_as_digit(release);
    EXPECT_FALSE(up.down);
    EXPECT_EQ(up.scan, down.scan) << "the release is the same key's";
  }
}

// A gamepad's controls type what the game reads: the four digits, Enter, Backspace and Space.
TEST(StandInKeys, EachStandInTypesItsKey) {
  const std::pair<StandIn, KeyPair> cases[] = {
      {StandIn::up, {'8', 0x09}},     {StandIn::left, {'4', 0x05}},
      {StandIn::down, {'5', 0x06}},   {StandIn::right, {'6', 0x07}},
      {StandIn::enter, {'\r', 0x1C}}, {StandIn::backspace, {'\b', 0x0E}},
      {StandIn::space, {' ', 0x39}},
  };
  for (const auto& [stand_in, typed] : cases) {
    SCOPED_TRACE(static_cast<int>(stand_in));
    EXPECT_EQ(translate_key(stand_in_event(stand_in, true)), typed);
    EXPECT_FALSE(translate_key(stand_in_event(stand_in, false)));
  }
}

}  // namespace
}  // namespace vl
