// Game controllers in the real backend, through SDL's virtual joystick attached by the test:
// the d-pad and left stick steer, the shoulders skip a level, Back ends the run, Start pauses,
// A and B answer the console, and controllers come and go while the window is open.
#include "platform/keyboard.h"
#include "platform/pause.h"
#include "platform/screen.h"
#include "platform/sdl/sdl_input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace {

class Gamepad : public ::testing::Test {
protected:
  void SetUp() override {
    // The dummy driver's window never has the focus, without which SDL drops pad input.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ASSERT_TRUE(openScreen());
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0);
    attach();
  }
  void TearDown() override {
    detach();
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    shutdownScreen();
  }
  // A virtual pad whose buttons and axes are in SDL's controller order, which its mapping follows.
  void attach() {
    int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER,
                                           SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    index = device;
    stick = SDL_JoystickOpen(device);
    ASSERT_NE(stick, nullptr) << SDL_GetError();
    pump();
  }
  void detach() {
    if (stick) SDL_JoystickClose(stick);
    stick = nullptr;
    if (index >= 0) SDL_JoystickDetachVirtual(index);
    index = -1;
    pump();
  }
  void button(SDL_GameControllerButton b, bool down) {
    SDL_JoystickSetVirtualButton(stick, b, down ? 1 : 0);
    pump();
  }
  void axis(SDL_GameControllerAxis a, int value) {
    SDL_JoystickSetVirtualAxis(stick, a, static_cast<Sint16>(value));
    pump();
  }
  // A flip pumps the events, as the run loop's do.
  static void pump() {
    SDL_JoystickUpdate();
    setPages(0, 1);
  }
  static std::string held() {
    std::string keys;
    const struct {
      int scanCode;
      char name;
    } all[] = {{ScanUp, 'U'},    {ScanDown, 'D'},   {ScanLeft, 'L'},
               {ScanRight, 'R'}, {ScanPageUp, 'P'}, {ScanEscape, 'E'}};
    for (const auto& key : all)
      if (isKeyDown(key.scanCode)) keys += key.name;
    return keys;
  }
  SDL_Joystick* stick = nullptr;
  int index = -1;
};

TEST_F(Gamepad, TheDpadShouldersAndBackActAsTheirKeys) {
  struct Case {
    SDL_GameControllerButton button;
    const char* keys;
  } cases[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_UP, "U"},      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "D"},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "L"},    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "R"},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "P"}, {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "P"},
      {SDL_CONTROLLER_BUTTON_BACK, "E"},         {SDL_CONTROLLER_BUTTON_X, ""},
  };
  EXPECT_EQ(held(), "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    button(c.button, true);
    EXPECT_EQ(held(), c.keys);
    button(c.button, false);
    EXPECT_EQ(held(), "");
  }
}

TEST_F(Gamepad, TheLeftStickSteersBeyondAQuarterOfItsTravel) {
  struct Case {
    int x, y;
    const char* keys;
  } cases[] = {
      {32767, 0, "R"},      {-32768, 0, "L"},  {0, -32768, "U"}, {0, 32767, "D"},
      {20000, 20000, "DR"}, {7000, -7000, ""}, {9000, 0, "R"},   {0, -9000, "U"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    axis(SDL_CONTROLLER_AXIS_LEFTX, c.x);
    axis(SDL_CONTROLLER_AXIS_LEFTY, c.y);
    EXPECT_EQ(held(), c.keys);
  }
  axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
  axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
  EXPECT_EQ(held(), "");
}

TEST_F(Gamepad, StartPausesAndAPadPluggedInLaterIsRead) {
  button(SDL_CONTROLLER_BUTTON_START, true);
  EXPECT_TRUE(isPaused());
  button(SDL_CONTROLLER_BUTTON_START, false);
  button(SDL_CONTROLLER_BUTTON_START, true);
  sleepMs(1); // the pause ends in the sleep that holds it
  EXPECT_FALSE(isPaused());
  button(SDL_CONTROLLER_BUTTON_START, false);

  // Unplugged while held, the pad holds nothing; plugged in again it steers.
  button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  EXPECT_EQ(held(), "L");
  detach();
  EXPECT_EQ(held(), "");
  attach();
  button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
  EXPECT_EQ(held(), "U");
}

TEST_F(Gamepad, InTheWindowConsoleAAndBTypeYAndN) {
  sdlInputTextMode(true);
  button(SDL_CONTROLLER_BUTTON_A, true);
  button(SDL_CONTROLLER_BUTTON_A, false);
  button(SDL_CONTROLLER_BUTTON_B, true);
  button(SDL_CONTROLLER_BUTTON_B, false);
  char typed[8] = {};
  EXPECT_EQ(std::string(typed, static_cast<size_t>(sdlInputTakeTyped(typed, sizeof typed))), "yn");
  sdlInputTextMode(false);
}

} // namespace
