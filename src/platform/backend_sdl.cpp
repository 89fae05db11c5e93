// The real backend's window, keyboard, clock and delays, on SDL2.
#include "platform/backend.h"
#include "platform/keyboard.h"
#include "platform/sdl_window.h"

#include <SDL.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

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

bool closeRequested = false;
bool pressedSinceAsked = false;
const auto programStart = std::chrono::steady_clock::now();

void pump() {
  if (!sdlWindowIsOpen()) return;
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

} // namespace

bool backendOpenWindow() {
  closeRequested = false;
  pressedSinceAsked = false;
  if (sdlWindowOpen()) return true;
  // The game has no other way to say why it ends at once.
  std::fprintf(stderr, "Fairway Havoc: no window: %s\n", sdlWindowError());
  return false;
}

void backendCloseWindow() {
  sdlWindowClose();
}

void backendPresent(const uint32_t* pixels) {
  pump();
  sdlWindowPresent(pixels);
}

bool backendKeyDown(int scanCode) {
  pump();
  if (!sdlWindowIsOpen()) return false;
  // A closed window ends the run as Escape does.
  if (scanCode == ScanEscape && closeRequested) return true;
  const Uint8* state = SDL_GetKeyboardState(nullptr);
  for (const KeyTwin& twin : Twins)
    if (twin.scanCode == scanCode) return state[twin.key] || state[twin.keypad];
  return false;
}

bool backendKeyPressed() {
  // With no window no key can ever come: do not wait for one.
  if (!sdlWindowIsOpen()) return true;
  pump();
  bool pressed = pressedSinceAsked;
  pressedSinceAsked = false;
  // A closed window stays a press, so that a wait begun after it cannot hang.
  return pressed || closeRequested;
}

void backendSleepMs(int ms) {
  if (ms <= 0) return;
  timespec until{};
  clock_gettime(CLOCK_MONOTONIC, &until);
  until.tv_sec += ms / 1000;
  until.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
  if (until.tv_nsec >= 1000000000L) {
    until.tv_nsec -= 1000000000L;
    ++until.tv_sec;
  }
  // To an absolute time, so that a signal cannot shorten or stretch the delay.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

double backendClockSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - programStart).count();
}

int64_t backendWallSeconds() {
  return static_cast<int64_t>(std::time(nullptr));
}
