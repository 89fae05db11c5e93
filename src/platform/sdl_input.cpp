// Events of the game window on SDL2: key state, presses, closing and typed text.
#include "platform/sdl_input.h"

#include "platform/keyboard.h"
#include "platform/sdl_window.h"

#include <SDL.h>

#include <cstring>

namespace {

// Turns SDL's event queue into a few flags and a byte buffer that the game polls. Each pump drains
// the queue: key presses pass through onKeyDown, which decides whether the window keeps the key or
// the game counts it as a press, and in text mode typing collects in the buffer until it is taken.
// Held keys skip the flags and come from SDL's keyboard state, as fresh as the last pump. The
// state outlives a window, so sdlInputReset has to run before the next one is used.
struct KeyTwin {
  int scanCode;
  SDL_Scancode key;
  SDL_Scancode keypad;
};

constexpr KeyTwin Twins[] = {
    {ScanEscape, SDL_SCANCODE_ESCAPE, SDL_SCANCODE_ESCAPE},
    {ScanUp, SDL_SCANCODE_UP, SDL_SCANCODE_KP_8},
    {ScanDown, SDL_SCANCODE_DOWN, SDL_SCANCODE_KP_2},
    {ScanLeft, SDL_SCANCODE_LEFT, SDL_SCANCODE_KP_4},
    {ScanRight, SDL_SCANCODE_RIGHT, SDL_SCANCODE_KP_6},
    {ScanPageUp, SDL_SCANCODE_PAGEUP, SDL_SCANCODE_KP_9},
};

// Far more than a player types between two polls; a paste beyond it is cut.
constexpr int TypedCapacity = 4096;

bool closeRequested = false;
bool pauseWanted = false;
bool pressedSinceAsked = false;
bool textMode = false;
char typed[TypedCapacity];
// Bytes of typed in use, from the front; no terminating zero is kept.
int typedLength = 0;

void addTyped(const char* bytes, int length) {
  // With 4090 bytes waiting, a paste of 10 keeps its first 6; once full, nothing is added.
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

bool isPauseKey(const SDL_KeyboardEvent& key) {
  return key.keysym.scancode == SDL_SCANCODE_P || key.keysym.scancode == SDL_SCANCODE_PAUSE;
}

// False for the window's own keys, which are no key press to the game.
bool onKeyDown(const SDL_KeyboardEvent& key) {
  // Fullscreen acts everywhere the window is, the high-score console too.
  if (isFullscreenKey(key)) {
    if (!key.repeat) sdlWindowToggleFullscreen();
    return false;
  }
  if (!textMode) {
    if (isPauseKey(key)) {
      // Without the repeat test, a held key would flip the pause on and off.
      if (!key.repeat) pauseWanted = !pauseWanted;
      return false;
    }
    // Escape ends a paused run as it ends a running one.
    if (key.keysym.scancode == SDL_SCANCODE_ESCAPE) pauseWanted = false;
    return true;
  }
  // SDL sends no text event for Enter and Backspace, so they are added here; letters come through
  // SDL_TEXTINPUT alone and are not doubled.
  if (key.keysym.sym == SDLK_RETURN || key.keysym.sym == SDLK_KP_ENTER)
    addTyped("\n", 1);
  else if (key.keysym.sym == SDLK_BACKSPACE)
    addTyped("\b", 1);
  return true;
}

} // namespace

// Text mode stays as it was; only sdlInputTextMode switches it.
void sdlInputReset() {
  closeRequested = false;
  pauseWanted = false;
  pressedSinceAsked = false;
  typedLength = 0;
}

void sdlInputPump() {
  if (!sdlWindowIsOpen()) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT ||
        (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
      closeRequested = true;
      // Counts as a press, so a caller polling sdlInputTakePress notices the close too.
      pressedSinceAsked = true;
      pauseWanted = false;
    } else if (event.type == SDL_KEYDOWN) {
      // onKeyDown runs first, for repeats too: a held Backspace keeps deleting but counts as one
      // press.
      if (onKeyDown(event.key) && !event.key.repeat) pressedSinceAsked = true;
    } else if (event.type == SDL_WINDOWEVENT &&
               (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                event.window.event == SDL_WINDOWEVENT_EXPOSED)) {
      sdlWindowRefresh();
    } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
      // A player who switches away finds the game where it was left.
      if (!textMode && !closeRequested) pauseWanted = true;
    } else if (event.type == SDL_TEXTINPUT && textMode) {
      addTyped(event.text.text, static_cast<int>(strnlen(event.text.text, sizeof event.text.text)));
    }
  }
}

void sdlInputWait(int ms) {
  if (!sdlWindowIsOpen()) return;
  // Given no event to fill, SDL leaves the one that arrived in the queue for the pump.
  SDL_WaitEventTimeout(nullptr, ms);
  sdlInputPump();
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
    if (twin.scanCode == scanCode) return state[twin.key] || state[twin.keypad];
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
  // The ranges may overlap, hence memmove: with 5 bytes typed and room for 3, the last 2 move to
  // the front for the next call.
  std::memmove(typed, typed + n, static_cast<size_t>(typedLength - n));
  typedLength -= n;
  return n;
}
