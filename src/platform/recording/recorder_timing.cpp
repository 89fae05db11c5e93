// What a real game's clock shows of its own sleeps. Every pass of the game sleeps 5 ms, and a
// sleep never ends early, so in any second of the recorded clock the game cannot have slept
// for more than that second. A recording whose clock says otherwise, or runs backwards, was not
// made by the game playing in real time.
#include "platform/recording/recorder_state.h"

#include <cstdio>

namespace recorder {
namespace {

constexpr int64_t WindowMicros = 1000000;
// A pause stops the clock during the sleep in which it began: a few of those a second.
constexpr int64_t ToleranceMicros = 25000;

std::string secondsText(int64_t micros) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f s", static_cast<double>(micros) / 1e6);
  return text;
}

} // namespace

void noteSleep(int ms) {
  if (rec.mode == Mode::Replay && rec.stop == Stop::None && ms > 0) rec.slept += int64_t{ms} * 1000;
}

void checkClockReading(int64_t micros) {
  if (rec.markCount > 0) {
    const TimingMark& last = rec.marks[(rec.markFirst + rec.markCount - 1) % TimingMarks];
    if (micros < last.micros) {
      stopReplay(Stop::Failed, "the clock runs backwards at call " + std::to_string(rec.calls) +
                                   " (from " + secondsText(last.micros) + " to " +
                                   secondsText(micros) + ")");
      return;
    }
  }
  while (rec.markCount > 0 && (rec.marks[rec.markFirst].micros < micros - WindowMicros ||
                               rec.markCount == TimingMarks)) {
    rec.markFirst = (rec.markFirst + 1) % TimingMarks;
    --rec.markCount;
  }
  rec.marks[(rec.markFirst + rec.markCount) % TimingMarks] = {micros, rec.slept};
  ++rec.markCount;
  const TimingMark& first = rec.marks[rec.markFirst];
  int64_t passed = micros - first.micros;
  int64_t slept = rec.slept - first.slept;
  if (slept > passed + ToleranceMicros)
    stopReplay(Stop::Failed, "the clock runs too fast at call " + std::to_string(rec.calls) +
                                 ": the game slept " + secondsText(slept) + " in " +
                                 secondsText(passed) + " of its clock");
}

} // namespace recorder
