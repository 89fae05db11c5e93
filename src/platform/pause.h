// The pause: while it is on, the game's clock stands still, so that no update step, banner or
// tank ever sees paused time. Backend-free: the real and the scripted backend both keep it.
#pragma once

bool isPaused();
// The system clock's reading (seconds) where the pause begins or ends; a second start or an end
// without a start changes nothing.
void startPause(double systemSeconds);
void endPause(double systemSeconds);
// The game's clock: the system clock less every paused stretch, and while paused the reading at
// which the pause began.
double gameSeconds(double systemSeconds);
// Not paused, nothing paused so far: at program start, and for tests.
void resetPause();
