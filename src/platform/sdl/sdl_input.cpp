// Events of the game window on SDL2: key state from the keyboard and game controllers, presses,
// closing, pause requests and typed text.
#include "platform/sdl/sdl_input.h"

#include "platform/keyboard.h"
#include "platform/sdl/notices.h"
#include "platform/sdl/player_changes.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_window.h"

#include <SDL.h>

#include <cstring>

namespace {

// The game's held keys keep their positions on every layout; the player may bind more.
struct KeyTwin {
  int scanCode;
  SDL_Scancode key;
  SDL_Scancode keypad;
  Binding binding;
};

constexpr KeyTwin Twins[] = {
    {ScanEscape, SDL_SCANCODE_ESCAPE, SDL_SCANCODE_ESCAPE, BindQuit},
    {ScanUp, SDL_SCANCODE_UP, SDL_SCANCODE_KP_8, BindUp},
    {ScanDown, SDL_SCANCODE_DOWN, SDL_SCANCODE_KP_2, BindDown},
    {ScanLeft, SDL_SCANCODE_LEFT, SDL_SCANCODE_KP_4, BindLeft},
    {ScanRight, SDL_SCANCODE_RIGHT, SDL_SCANCODE_KP_6, BindRight},
    {ScanPageUp, SDL_SCANCODE_PAGEUP, SDL_SCANCODE_KP_9, BindLevel},
};

// Controllers beyond these are not read; a player rarely has more than two.
constexpr int MaxPads = 8;
// About a quarter of the stick's travel, so that a worn stick at rest steers nothing.
constexpr int StickDeadZone = 32767 / 4;

// Far more than a player types between two polls; a paste beyond it is cut.
constexpr int TypedCapacity = 4096;

bool closeRequested = false;
bool pauseWanted = false;
bool pressedSinceAsked = false;
bool textMode = false;
char typed[TypedCapacity];
int typedLength = 0;
bool padsStarted = false;
SDL_GameController* pads[MaxPads] = {};

void addTyped(const char* bytes, int length) {
  if (length > TypedCapacity - typedLength) length = TypedCapacity - typedLength;
  if (length <= 0) return;
  std::memcpy(typed + typedLength, bytes, static_cast<size_t>(length));
  typedLength += length;
}

bool isFullscreenKey(const SDL_KeyboardEvent& key) {
  if (key.keysym.scancode == SDL_SCANCODE_F11) return true;
  bool enter = key.keysym.sym == SDLK_RETURN || key.keysym.sym == SDLK_KP_ENTER;
  return enter && (key.keysym.mod & KMOD_ALT);
}

// False for the window's own keys, which are no key press to the game.
bool onKeyDown(const SDL_KeyboardEvent& key) {
  // Fullscreen acts everywhere the window is, the high-score console too.
  if (isFullscreenKey(key)) {
    if (!key.repeat) playerTogglesFullscreen();
    return false;
  }
  if (!textMode) {
    if (keyDoes(key.keysym, BindPause)) {
      if (!key.repeat) pauseWanted = !pauseWanted;
      return false;
    }
    if (keyDoes(key.keysym, BindMute)) {
      if (!key.repeat) playerTogglesMute();
      return false;
    }
    // Held, the volume keys step on as the key repeats.
    if (keyDoes(key.keysym, BindQuieter) || keyDoes(key.keysym, BindLouder)) {
      playerStepsVolume(keyDoes(key.keysym, BindLouder) ? 1 : -1);
      return false;
    }
    // Escape ends a paused run as it ends a running one.
    if (keyDoes(key.keysym, BindQuit)) pauseWanted = false;
    return true;
  }
  if (key.keysym.sym == SDLK_RETURN || key.keysym.sym == SDLK_KP_ENTER)
    addTyped("\n", 1);
  else if (key.keysym.sym == SDLK_BACKSPACE)
    addTyped("\b", 1);
  return true;
}

SDL_JoystickID padId(SDL_GameController* pad) {
  return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
}

void openPad(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  for (SDL_GameController* pad : pads)
    if (pad && padId(pad) == id) return;
  for (SDL_GameController*& pad : pads)
    if (!pad) {
      pad = SDL_GameControllerOpen(deviceIndex);
      return;
    }
}

void closePad(SDL_JoystickID id) {
  for (SDL_GameController*& pad : pads)
    if (pad && padId(pad) == id) {
      SDL_GameControllerClose(pad);
      pad = nullptr;
    }
}

void startPads() {
  if (padsStarted) return;
  padsStarted = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  // Not every joystick already known gets an "added" event at the start.
  for (int i = 0; padsStarted && i < SDL_NumJoysticks(); ++i)
    openPad(i);
}

bool padHolds(SDL_GameController* pad, int scanCode) {
  auto button = [pad](SDL_GameControllerButton b) {
    return SDL_GameControllerGetButton(pad, b) != 0;
  };
  const int x = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
  const int y = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY);
  switch (scanCode) {
  case ScanUp:
    return button(SDL_CONTROLLER_BUTTON_DPAD_UP) || y < -StickDeadZone;
  case ScanDown:
    return button(SDL_CONTROLLER_BUTTON_DPAD_DOWN) || y > StickDeadZone;
  case ScanLeft:
    return button(SDL_CONTROLLER_BUTTON_DPAD_LEFT) || x < -StickDeadZone;
  case ScanRight:
    return button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) || x > StickDeadZone;
  case ScanPageUp:
    return button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER) ||
           button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
  case ScanEscape:
    return button(SDL_CONTROLLER_BUTTON_BACK);
  default:
    return false;
  }
}

// As onKeyDown: false for the buttons that are no key press to the game.
bool onPadButton(const SDL_ControllerButtonEvent& press) {
  if (textMode) {
    // The console's questions are answered y or n.
    if (press.button == SDL_CONTROLLER_BUTTON_A) addTyped("y", 1);
    if (press.button == SDL_CONTROLLER_BUTTON_B) addTyped("n", 1);
    return true;
  }
  if (press.button == SDL_CONTROLLER_BUTTON_START) {
    pauseWanted = !pauseWanted;
    return false;
  }
  if (press.button == SDL_CONTROLLER_BUTTON_BACK) pauseWanted = false;
  return true;
}

} // namespace

void sdlInputStopPads() {
  for (SDL_GameController*& pad : pads)
    if (pad) {
      SDL_GameControllerClose(pad);
      pad = nullptr;
    }
  if (padsStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  padsStarted = false;
}

void sdlInputReset() {
  forgetBoundKeys();
  closeRequested = false;
  pauseWanted = false;
  pressedSinceAsked = false;
  typedLength = 0;
}

void sdlInputPump() {
  if (!sdlWindowIsOpen()) return;
  startPads();
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT ||
        (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
      closeRequested = true;
      pressedSinceAsked = true;
      pauseWanted = false;
    } else if (event.type == SDL_KEYDOWN) {
      if (onKeyDown(event.key) && !event.key.repeat) pressedSinceAsked = true;
    } else if (event.type == SDL_WINDOWEVENT &&
               (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                event.window.event == SDL_WINDOWEVENT_EXPOSED)) {
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) windowSizeChanged();
      sdlWindowRefresh();
    } else if (event.type == SDL_KEYMAPCHANGED) {
      forgetBoundKeys();
    } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
      // A player who switches away finds the game where it was left.
      if (!textMode && !closeRequested) pauseWanted = true;
    } else if (event.type == SDL_CONTROLLERDEVICEADDED) {
      openPad(event.cdevice.which);
    } else if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
      closePad(event.cdevice.which);
    } else if (event.type == SDL_CONTROLLERBUTTONDOWN) {
      if (onPadButton(event.cbutton)) pressedSinceAsked = true;
    } else if (event.type == SDL_TEXTINPUT && textMode) {
      addTyped(event.text.text, static_cast<int>(strnlen(event.text.text, sizeof event.text.text)));
    }
  }
  settleWindowSize();
  if (noticeRanOut()) sdlWindowRefresh();
}

void sdlInputWait(int ms) {
  if (!sdlWindowIsOpen()) return;
  SDL_WaitEventTimeout(nullptr, ms);
  sdlInputPump();
}

bool sdlInputAskPause() {
  if (!textMode && !closeRequested) pauseWanted = true;
  return pauseWanted;
}

bool sdlInputPauseWanted() {
  return pauseWanted;
}

bool sdlInputCloseRequested() {
  return closeRequested;
}

bool sdlInputTakePress() {
  bool pressed = pressedSinceAsked;
  pressedSinceAsked = false;
  return pressed;
}

bool sdlInputKeyDown(int scanCode) {
  if (!sdlWindowIsOpen()) return false;
  const Uint8* state = SDL_GetKeyboardState(nullptr);
  for (const KeyTwin& twin : Twins)
    if (twin.scanCode == scanCode &&
        (state[twin.key] || state[twin.keypad] || boundKeyHeld(state, twin.binding)))
      return true;
  // Keys and controllers together: held while any of them holds it.
  for (SDL_GameController* pad : pads)
    if (pad && padHolds(pad, scanCode)) return true;
  return false;
}

void sdlInputTextMode(bool on) {
  textMode = on;
  typedLength = 0;
  if (on)
    SDL_StartTextInput();
  else
    SDL_StopTextInput();
}

int sdlInputTakeTyped(char* out, int capacity) {
  int n = typedLength < capacity ? typedLength : capacity;
  if (n <= 0) return 0;
  std::memcpy(out, typed, static_cast<size_t>(n));
  std::memmove(typed, typed + n, static_cast<size_t>(typedLength - n));
  typedLength -= n;
  return n;
}
