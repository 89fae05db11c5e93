// The centre banners, the score and level display, and the frame counter.
#pragma once

#include "core/kinds.h"

#include <cstdint>

void showBanner(int32_t kind);
void expireBanner();
void drawBanner();
void drawHud();

struct SpriteSet;
// The HUD's score and level as it lays them out along the page, into a strip of pixels that is
// ScreenWidth wide and height tall, the pictures' tops at row top: for a screen with no page.
struct HudPictures {
  const SpriteSet* scoreLabel;
  const SpriteSet* levelLabel;
  const SpriteSet* digits;
};
void drawHudLine(const HudPictures& pictures, int32_t score, int32_t level, uint32_t* strip,
                 int height, int top);
void drawFrameCounter();
// drawFrameCounter in its two halves, for a pass that draws nothing: the number the counter
// shows now, printed where it goes; and the count, whose clock readings every pass makes.
int32_t frameCounterShown();
void printFrameCounter(int32_t shown);
void countFrame();

// Program-wide frame counter, never reset between runs.
struct FrameCounter {
  int32_t fpsShown;
  int32_t framesThisSecond;
  float nextFpsTime;
};
extern FrameCounter frameCounter;
