// The centre banners, the score and level display, and the frame counter.
#pragma once

#include "core/kinds.h"

#include <cstdint>

void showBanner(int32_t kind);
void expireBanner();
void drawBanner();
void drawHud();
void drawFrameCounter();

// Program-wide frame counter, never reset between runs.
struct FrameCounter {
  int32_t fpsShown;
  int32_t framesThisSecond;
  float nextFpsTime;
};
extern FrameCounter frameCounter;
