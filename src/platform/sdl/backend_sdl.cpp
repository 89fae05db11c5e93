// The real backend's window, keyboard, clock and delays, on SDL2.
#include "platform/sdl/backend_sdl.h"

#include "platform/backend.h"
#include "platform/console_backends.h"
#include "platform/keyboard.h"
#include "platform/pause.h"
#include "platform/screen.h"
#include "platform/sdl/player_changes.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/sdl_x11.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cerrno>
#include <cmath>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>

namespace {

const auto programStart = std::chrono::steady_clock::now();

// The loop flips about 170 times a second, far more often than a common display's 60; copying
// every page into the window cost most of the game's CPU. A page that comes too soon after the
// last waits for the next present, or goes out before any longer wait.
constexpr double MinPresentSeconds = 1.0 / 60;
constexpr int LongSleepMs = 5;
const uint32_t* pendingPage = nullptr;
double lastPresentTime = -1.0;

double heldPresentClock = -1.0;

// A process stopped and continued (job control, a frozen machine) must not catch up on the time
// it stood still: the monotonic clock ran on meanwhile, as it does not through a suspend.
volatile sig_atomic_t continued = 0;
// The system clock at the game's last reading while not paused: where a stop found the game.
double lastReading = 0;

void noteContinue(int) {
  continued = 1;
}

bool watchContinue() {
  struct sigaction action {};
  action.sa_handler = noteContinue;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  return sigaction(SIGCONT, &action, nullptr) == 0;
}

[[maybe_unused]] const bool continueWatched = watchContinue();

double secondsNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - programStart).count();
}

double presentClock() {
  return heldPresentClock >= 0 ? heldPresentClock : secondsNow();
}

void presentNow(const uint32_t* pixels) {
  pendingPage = nullptr;
  lastPresentTime = presentClock();
  sdlWindowPresent(pixels);
}

void presentPending() {
  if (pendingPage) presentNow(pendingPage);
}

// Continued, the game comes back paused, as after focus loss, its clock stopped at the last
// reading before the stop.
void pauseIfContinued() {
  if (!continued) return;
  continued = 0;
  if (sdlWindowIsOpen() && sdlInputAskPause()) startPause(lastReading);
}

// The clock stops at the pump that sees the pause asked for, before anything else runs.
void pump() {
  pauseIfContinued();
  sdlInputPump();
  if (sdlInputPauseWanted()) startPause(secondsNow());
}

// Paused, the game waits here, inside a sleep, until the pause ends: nothing of the game runs,
// and the clock it reads resumes where it stopped.
void holdWhilePaused() {
  if (!isPaused()) return;
  presentPending();
  sdlWindowShowPaused(true);
  Mix_Pause(-1);
  sdlWindowAllowScreenSaver(true);
  while (sdlInputPauseWanted() && sdlWindowIsOpen())
    sdlInputWait(100);
  sdlWindowAllowScreenSaver(false);
  Mix_Resume(-1);
  sdlWindowShowPaused(false);
  endPause(secondsNow());
}

} // namespace

void holdPresentClockForTests(double seconds) {
  heldPresentClock = seconds;
}

bool backendOpenWindow() {
  // A stop while no window was open has nothing to pause.
  continued = 0;
  sdlInputReset();
  endPause(secondsNow());
  if (sdlWindowOpen()) {
    windowOpenedAtScale(sdlWindowWindowedScale());
    watchX11Connection(sdlWindowHandle());
    return true;
  }
  // The game has no other way to say why it ends at once.
  std::fprintf(stderr, "Fairway Havoc: no window: %s\n", sdlWindowError());
  return false;
}

void closeGameWindow() {
  pendingPage = nullptr;
  sdlInputStopPads();
  endPause(secondsNow());
  sdlWindowClose();
}

void backendCloseWindow() {
  // The console drawn in the window keeps it, and the pads that answer there: one window from
  // the run to the next.
  if (!windowConsoleIsActive()) {
    closeGameWindow();
    return;
  }
  pendingPage = nullptr;
  endPause(secondsNow());
}

void backendPresent(const uint32_t* pixels) {
  pump();
  if (lastPresentTime >= 0 && presentClock() - lastPresentTime < MinPresentSeconds) {
    pendingPage = pixels;
    return;
  }
  presentNow(pixels);
}

// Key tests read the state of the last pump, which every present and every sleep make:
// a pass then pumps twice rather than at each of its seven key tests.
bool backendKeyDown(int scanCode) {
  if (!sdlWindowIsOpen()) return false;
  // A closed window ends the run as Escape does.
  if (scanCode == ScanEscape && sdlInputCloseRequested()) return true;
  // Paused, only Escape acts.
  if (isPaused() && scanCode != ScanEscape) return false;
  return sdlInputKeyDown(scanCode);
}

bool backendKeyPressed() {
  // With no window no key can ever come: do not wait for one.
  if (!sdlWindowIsOpen()) return true;
  presentPending();
  pump();
  bool pressed = sdlInputTakePress();
  // A closed window stays a press, so that a wait begun after it cannot hang.
  return pressed || sdlInputCloseRequested();
}

void backendSleepMs(int ms) {
  if (ms <= 0) return;
  if (ms > LongSleepMs) presentPending();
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
  notePagesLeftIdle();
  pump();
  holdWhilePaused();
}

double backendClockSeconds() {
  // Whole microseconds, which is what a recording keeps: a recorded game then sees exactly the
  // readings its replay will.
  pauseIfContinued();
  double now = secondsNow();
  if (!isPaused()) lastReading = now;
  return std::floor(gameSeconds(now) * 1e6) / 1e6;
}

int64_t backendWallSeconds() {
  return static_cast<int64_t>(std::time(nullptr));
}
