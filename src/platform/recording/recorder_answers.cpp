// The recorder's answers of time and keys: the clocks, key state, key presses and sleeps.
#include "platform/recorder.h"

#include "platform/backend.h"
#include "platform/keyboard.h"
#include "platform/recording/recorder_state.h"

#include <cmath>

namespace recorder {
namespace {

// A windowed replay that falls this far behind its recording starts its pace again from where
// it is, rather than rushing to catch up.
constexpr double MaxLagSeconds = 0.25;
constexpr int PaceSleepLimitMs = 20;

// A windowed replay keeps the recording's pace: each clock reading waits until as much real
// time has passed since the first as the recording says.
void paceTo(int64_t micros) {
  const double target = static_cast<double>(micros) / 1e6;
  if (!rec.anchored) {
    rec.paceOffset = backendClockSeconds() - target;
    rec.anchored = true;
  }
  for (;;) {
    checkViewer();
    if (rec.stop != Stop::None) return;
    double ahead = target + rec.paceOffset - backendClockSeconds();
    if (ahead <= 0) {
      if (-ahead > MaxLagSeconds) rec.paceOffset = backendClockSeconds() - target;
      return;
    }
    int ms = static_cast<int>(std::ceil(ahead * 1000));
    backendSleepMs(ms < PaceSleepLimitMs ? ms : PaceSleepLimitMs);
  }
}

} // namespace

double clockSeconds() {
  Answer a;
  switch (rec.mode) {
  case Mode::Off:
    return backendClockSeconds();
  case Mode::Record:
    a.call = Call::Clock;
    // Whole microseconds, which the real backend gives already; a scripted clock is rounded.
    a.value = std::llround(backendClockSeconds() * 1e6);
    record(a);
    return static_cast<double>(a.value) / 1e6;
  case Mode::Replay:
    if (!expect(Call::Clock, 0, a)) {
      rec.lastMicros += StoppedClockStepMicros;
      return static_cast<double>(rec.lastMicros) / 1e6;
    }
    checkClockReading(a.value);
    if (rec.firstMicros < 0) rec.firstMicros = a.value;
    if (rec.runStartWanted) rec.runStartMicros = a.value;
    rec.runStartWanted = false;
    rec.lastMicros = a.value;
    if (windowedReplay()) paceTo(a.value);
    return static_cast<double>(a.value) / 1e6;
  }
  return 0;
}

int64_t wallSeconds() {
  Answer a;
  a.call = Call::WallClock;
  switch (rec.mode) {
  case Mode::Off:
    return backendWallSeconds();
  case Mode::Record:
    a.value = backendWallSeconds();
    record(a);
    return a.value;
  case Mode::Replay:
    if (expect(Call::WallClock, 0, a)) rec.lastWall = a.value;
    return rec.lastWall;
  }
  return 0;
}

bool keyDown(int scanCode) {
  Answer a;
  a.call = Call::KeyDown;
  a.arg = scanCode;
  switch (rec.mode) {
  case Mode::Off:
    return backendKeyDown(scanCode);
  case Mode::Record:
    a.value = backendKeyDown(scanCode);
    record(a);
    return a.value != 0;
  case Mode::Replay:
    // Once stopped, Escape is held: the run ends at the end of this pass.
    if (!expect(Call::KeyDown, scanCode, a)) return scanCode == ScanEscape;
    return a.value != 0;
  }
  return false;
}

bool keyPressed() {
  Answer a;
  a.call = Call::KeyPressed;
  switch (rec.mode) {
  case Mode::Off:
    return backendKeyPressed();
  case Mode::Record:
    a.value = backendKeyPressed();
    record(a);
    return a.value != 0;
  case Mode::Replay:
    return !expect(Call::KeyPressed, 0, a) || a.value != 0;
  }
  return true;
}

void sleepMs(int ms) {
  // A fast replay never sleeps; a windowed one sleeps as the game asks, which keeps the pace
  // where the clock is not read (the high-score screen, a wait for a key).
  noteSleep(ms);
  if (rec.mode == Mode::Replay && (rec.fast || rec.stop != Stop::None)) return;
  backendSleepMs(ms);
  checkViewer();
}

} // namespace recorder
