// The paused stretches, taken out of the clock the game reads.
#include "platform/pause.h"

namespace {

// Turns system time into game time from the total of finished pauses and the start of a running
// one.
bool paused = false;
double pausedSince = 0;
double pausedTotal = 0;

} // namespace

bool isPaused() {
  return paused;
}

void startPause(double systemSeconds) {
  if (paused) return;
  paused = true;
  pausedSince = systemSeconds;
}

void endPause(double systemSeconds) {
  if (!paused) return;
  paused = false;
  if (systemSeconds > pausedSince) pausedTotal += systemSeconds - pausedSince;
}

double gameSeconds(double systemSeconds) {
  // Paused at 10 with 3 already taken out, this stays 7; ending at 15 makes the total 8, and 15 -
  // 8 is 7 again.
  return (paused ? pausedSince : systemSeconds) - pausedTotal;
}

void resetPause() {
  paused = false;
  pausedSince = 0;
  pausedTotal = 0;
}
