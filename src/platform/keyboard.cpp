// Key state, waiting for a key, delays: thin over the backend.
#include "platform/keyboard.h"

#include "platform/backend.h"

bool isKeyDown(int scanCode) {
  return backendKeyDown(scanCode);
}

void waitForKey() {
  backendKeyPressed(); // forget presses from before the wait
  while (!backendKeyPressed())
    backendSleepMs(50);
}

void sleepMs(int ms) {
  backendSleepMs(ms);
}
