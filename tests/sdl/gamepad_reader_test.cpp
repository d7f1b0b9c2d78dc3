// The gamepad's mapping, with SDL's virtual joystick standing in for one: its buttons and axes
// are set by hand, and SDL's own game controller events go through the reader.
#include "machines/window/sdl/gamepad_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc_keyboard.h"

namespace vl {
namespace {

class Gamepad : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(reader_.start()) << SDL_GetError();
    const int index = SDL_JoystickAttachVirtual(
        SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    index_ = index;
    joystick_ = SDL_JoystickOpen(index);
    ASSERT_NE(joystick_, nullptr) << SDL_GetError();
    pump();
    ASSERT_TRUE(reader_.any_open()) << "the virtual gamepad was not opened";
  }
  void TearDown() override {
    if (joystick_ != nullptr) SDL_JoystickClose(joystick_);
    if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
  }

  // What SDL's events since the last pump typed, as "8+" (down) and "8-" (up), Enter as "\r".
  std::string pump() {
    SDL_GameControllerUpdate();
    std::vector<PcKey> keys;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) reader_.on_event(event, keys);
    std::string typed;
    for (const PcKey& key : keys) {
      KeyEvent down = key.event;
      down.down = true;
      const auto pair = translate_key(down);
      typed += pair ? static_cast<char>(pair->ch) : '?';
      typed += key.event.down ? '+' : '-';
    }
    return typed;
  }
  void button(SDL_GameControllerButton b, bool pressed) {
    SDL_JoystickSetVirtualButton(joystick_, b, pressed ? 1 : 0);
  }
  void axis(SDL_GameControllerAxis a, Sint16 value) {
    SDL_JoystickSetVirtualAxis(joystick_, a, value);
  }

  GamepadReader reader_;
  SDL_Joystick* joystick_ = nullptr;
  int index_ = -1;
};

TEST_F(Gamepad, ButtonsTypeTheGamesKeys) {
  const std::pair<SDL_GameControllerButton, const char*> cases[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_UP, "8+8-"},   {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "4+4-"},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "5+5-"}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "6+6-"},
      {SDL_CONTROLLER_BUTTON_A, "\r+\r-"},       {SDL_CONTROLLER_BUTTON_B, "\b+\b-"},
      {SDL_CONTROLLER_BUTTON_X, " + -"},         {SDL_CONTROLLER_BUTTON_Y, ""},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, ""},
  };
  for (const auto& [b, typed] : cases) {
    SCOPED_TRACE(SDL_GameControllerGetStringForButton(b));
    button(b, true);
    std::string got = pump();
    button(b, false);
    got += pump();
    EXPECT_EQ(got, typed);
  }
}

// The stick presses a direction past half way, only once however long it stays there, lets go
// under a quarter (not between), and going over to the other side lets go first.
TEST_F(Gamepad, TheStickPressesOncePastItsDeadZone) {
  const std::pair<Sint16, const char*> steps[] = {
      {10'000, ""},      // inside the dead zone
      {20'000, "6+"},    // past half way: Right
      {30'000, ""},      // further: no second press
      {12'000, ""},      // back, but not under a quarter
      {4'000, "6-"},     // under a quarter: let go
      {-32'768, "4+"},   // all the way left
      {32'767, "4-6+"},  // straight over to the right
      {0, "6-"},
  };
  for (const auto& [value, typed] : steps) {
    SCOPED_TRACE(value);
    axis(SDL_CONTROLLER_AXIS_LEFTX, value);
    EXPECT_EQ(pump(), typed);
  }
  axis(SDL_CONTROLLER_AXIS_LEFTY, -20'000);
  EXPECT_EQ(pump(), "8+");
  axis(SDL_CONTROLLER_AXIS_LEFTY, 20'000);
  EXPECT_EQ(pump(), "8-5+");
  // Unplugged with the stick held: the key is let go.
  SDL_JoystickClose(joystick_);
  joystick_ = nullptr;
  SDL_JoystickDetachVirtual(index_);
  index_ = -1;
  EXPECT_EQ(pump(), "5-");
  EXPECT_FALSE(reader_.any_open());
}

}  // namespace
}  // namespace vl
