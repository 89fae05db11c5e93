// HUD, banners and frame counter (to be filled in).
#include "hud/hud.h"

FrameCounter frameCounter{};

void showBanner(int32_t) {}
void expireBanner() {}
void drawBanner() {}
void drawHud() {}
void drawFrameCounter() {}
