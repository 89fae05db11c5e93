// The SDL2 window, keyboard, clock and delays.
#include "platform/backend.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

#include <SDL.h>

#include <chrono>
#include <cstring>
#include <ctime>

namespace {

SDL_Window* window = nullptr;
bool closeRequested = false;
bool pressedSinceAsked = false;
const auto programStart = std::chrono::steady_clock::now();

void pump() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT ||
        (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
      closeRequested = true;
      pressedSinceAsked = true;
    } else if (event.type == SDL_KEYDOWN && !event.key.repeat) {
      pressedSinceAsked = true;
    }
  }
}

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

}  // namespace

bool backendOpenWindow() {
  // A software window surface: OpenGL on a CPU renderer costs milliseconds per present.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  window = SDL_CreateWindow("Fairway Havoc", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            ScreenWidth, ScreenHeight, 0);
  if (!window) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  closeRequested = false;
  pressedSinceAsked = false;
  return true;
}

void backendCloseWindow() {
  if (window) SDL_DestroyWindow(window);
  window = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void backendPresent(const uint32_t* pixels) {
  if (!window) return;
  pump();
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface) return;
  if (SDL_LockSurface(surface) == 0) {
    if (surface->format->BytesPerPixel == 4) {
      for (int y = 0; y < ScreenHeight && y < surface->h; ++y)
        std::memcpy(static_cast<char*>(surface->pixels) + y * surface->pitch,
                    pixels + y * ScreenWidth, ScreenWidth * sizeof(uint32_t));
    }
    SDL_UnlockSurface(surface);
  }
  SDL_UpdateWindowSurface(window);
}

bool backendKeyDown(int scanCode) {
  pump();
  if (scanCode == ScanEscape && closeRequested) return true;
  const Uint8* state = SDL_GetKeyboardState(nullptr);
  for (const KeyTwin& twin : Twins)
    if (twin.scanCode == scanCode) return state[twin.key] || state[twin.keypad];
  return false;
}

bool backendKeyPressed() {
  pump();
  bool pressed = pressedSinceAsked;
  pressedSinceAsked = false;
  return pressed;
}

void backendSleepMs(int ms) { SDL_Delay(static_cast<Uint32>(ms < 0 ? 0 : ms)); }

double backendClockSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - programStart).count();
}

int64_t backendWallSeconds() { return static_cast<int64_t>(std::time(nullptr)); }
