// The frame counter at the top-left corner: passes counted in windows of a second.
#include "hud/hud.h"

#include "platform/screen.h"
#include "core/clock.h"

#include <limits>

FrameCounter frameCounter{};

namespace {
constexpr double WindowSeconds = 1.0;
} // namespace

int32_t frameCounterShown() {
  // Until the first window closes, the passes are counted as they happen.
  return frameCounter.fpsShown > 0 ? frameCounter.fpsShown : frameCounter.framesThisSecond;
}

void printFrameCounter(int32_t shown) {
  locate(1, 1);
  printText("fps:", false);
  printInteger(shown, true);
}

void countFrame() {
  FrameCounter& fc = frameCounter;
  if (clockSeconds() >= static_cast<double>(fc.nextFpsTime)) {
    fc.nextFpsTime = static_cast<float>(clockSeconds() + WindowSeconds);
    fc.fpsShown = fc.framesThisSecond;
    fc.framesThisSecond = 0;
  }
  // A clock that stands still must not let the count wrap.
  if (fc.framesThisSecond < std::numeric_limits<int32_t>::max()) ++fc.framesThisSecond;
}

void drawFrameCounter() {
  printFrameCounter(frameCounterShown());
  countFrame();
}
