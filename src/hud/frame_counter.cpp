// The frame counter at the top-left corner: passes counted in windows of a second.
#include "hud/hud.h"

#include "platform/screen.h"
#include "core/clock.h"

#include <limits>

FrameCounter frameCounter{};

namespace {
constexpr double WindowSeconds = 1.0;
} // namespace

void drawFrameCounter() {
  FrameCounter& fc = frameCounter;
  locate(1, 1);
  printText("fps:", false);
  // Until the first window closes, the passes are counted as they happen.
  printInteger(fc.fpsShown > 0 ? fc.fpsShown : fc.framesThisSecond, true);
  if (clockSeconds() >= static_cast<double>(fc.nextFpsTime)) {
    fc.nextFpsTime = static_cast<float>(clockSeconds() + WindowSeconds);
    fc.fpsShown = fc.framesThisSecond;
    fc.framesThisSecond = 0;
  }
  // A clock that stands still must not let the count wrap.
  if (fc.framesThisSecond < std::numeric_limits<int32_t>::max()) ++fc.framesThisSecond;
}
