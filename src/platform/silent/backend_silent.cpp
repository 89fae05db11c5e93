// platform/silent/: the backend with nothing behind it, for fast replays where the recording
// answers everything: no window, no terminal, no sound. What a replay still asks of it gets
// the plainest answer, and none of those answers reaches the game's play.
#include "platform/backend.h"

#include <chrono>
#include <ctime>

bool backendOpenWindow() {
  return false;
}

void backendCloseWindow() {}

void backendPresent(const uint32_t*) {}

bool backendKeyDown(int) {
  return false;
}

bool backendKeyPressed() {
  return true;
}

void backendSleepMs(int) {}

double backendClockSeconds() {
  using namespace std::chrono;
  static const steady_clock::time_point start = steady_clock::now();
  return duration<double>(steady_clock::now() - start).count();
}

int64_t backendWallSeconds() {
  return static_cast<int64_t>(std::time(nullptr));
}

void backendConsoleBegin() {}

void backendConsoleEnd() {}

// Only lays out text on a console that nobody sees.
bool backendConsoleUtf8() {
  return true;
}

void backendConsoleShow(const char32_t*, int, int) {}

bool backendConsoleInWindow() {
  return false;
}

void backendConsoleFooter(const uint32_t*) {}

int backendConsoleReadLine(char*, int) {
  return -1;
}

int backendConsolePollKey(char[2]) {
  return -1;
}

void backendConsoleDiscardTypeAhead() {}
