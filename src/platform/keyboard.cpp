// Key state, waiting for a key, delays: thin over the backend.
#include "platform/keyboard.h"

#include "platform/recorder.h"

bool isKeyDown(int scanCode) {
  return recorder::keyDown(scanCode);
}

void waitForKey() {
  recorder::keyPressed(); // forget presses from before the wait
  while (!recorder::keyPressed())
    recorder::sleepMs(50);
}

void sleepMs(int ms) {
  recorder::sleepMs(ms);
}
