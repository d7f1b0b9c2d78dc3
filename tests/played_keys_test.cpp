// Which keys of a game get a line in its script, and at which moment: a typed key when the game
// takes it, the handler's keys when they come, and nothing for a key that never happened.
#include "platform/key_script/played_keys.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/key_script/key_script_writer.h"
#include "platform/pc_codes.h"
#include "platform/pc_keyboard.h"

namespace vl {
namespace {

KeyEvent down(std::uint8_t scan, bool extended = false, bool ctrl = false) {
  KeyModifiers mods;
  mods.ctrl = ctrl;
  return KeyEvent{scan, extended, true, mods, -1};
}

// A key as the machine gives it: what the handler makes of it is what translate_key says.
std::string press(PlayedKeys& keys, const KeyEvent& event, bool swallowed = false) {
  return keys.key_down(event, swallowed, swallowed ? std::nullopt : translate_key(event));
}

TEST(PlayedKeys, ATypedKeyHappensWhenTheGameTakesItAndARefusedOneNever) {
  PlayedKeys keys;
  EXPECT_EQ(press(keys, down(scan::Key1)), "");
  EXPECT_EQ(press(keys, down(scan::Key2)), "");
  keys.refused();  // the queue was full for the 2
  EXPECT_EQ(press(keys, down(scan::Key6)), "");
  EXPECT_EQ(keys.popped(), "type 1");
  EXPECT_EQ(keys.popped(), "type 6");
  EXPECT_EQ(keys.popped(), "") << "nothing is left in the queue";
}

TEST(PlayedKeys, TheHandlersKeysHappenAtOnceAndCtrlPrtScKeepsItsPlaceInTheQueue) {
  PlayedKeys keys;
  press(keys, down(scan::Key1));
  EXPECT_EQ(press(keys, down(scan::ScrollLock, false, true), true), "key Ctrl+Break");
  EXPECT_EQ(press(keys, down(scan::PadStar, true, true)), "key Ctrl+PrtSc");
  press(keys, down(scan::Enter));
  EXPECT_EQ(keys.popped(), "type 1");
  EXPECT_EQ(keys.popped(), "") << "Ctrl+PrtSc's entry in the queue has no line of its own";
  EXPECT_EQ(keys.popped(), "type \\r");
}

TEST(PlayedKeys, KeysClearedFromTheQueueNeverHappen) {
  PlayedKeys keys;
  for (std::uint8_t scan : {scan::Key1, scan::Key2, scan::Key6}) press(keys, down(scan));
  keys.cleared(2);
  EXPECT_EQ(keys.popped(), "type 6");
  keys.cleared(5);  // more than there are
  EXPECT_EQ(keys.popped(), "");
}

TEST(PlayedKeys, AStepWaitsForTheTimeGoneByAndTimeNeverGoesBack) {
  const auto ms = [](int n) {
    return std::chrono::duration_cast<MachineTime>(std::chrono::milliseconds(n));
  };
  std::string script;
  MachineTime until{};
  append_step(&script, &until, MachineTime{}, "type 1");
  append_step(&script, &until, ms(250), "type 2");
  append_step(&script, &until, ms(100), "type 3");  // another thread's earlier key
  append_step(&script, &until, ms(300), "");
  EXPECT_EQ(script, "type 1\n" + wait_line(ms(250)) + "\ntype 2\ntype 3\n" +
                        wait_line(ms(300) - ms(250)) + "\n");
  EXPECT_EQ(until, ms(300));
}

}  // namespace
}  // namespace vl
