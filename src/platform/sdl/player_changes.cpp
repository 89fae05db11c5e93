// The player's changes in the window, each shown as a notice and written to the settings file
// as one rewritten line; a resize is written once the size has stood still.
#include "platform/sdl/player_changes.h"

#include "platform/mute.h"
#include "platform/sdl/notices.h"
#include "platform/sdl/sdl_window.h"
#include "platform/settings_file.h"

#include <SDL.h>

#include <cstdio>

namespace {

// A drag sends many sizes; only where it stops counts.
constexpr Uint64 SettleMs = 1000;

bool sizePending = false;
Uint64 sizeChangedAt = 0;
int keptScale = 0; // 0: not known yet

void sayVolume() {
  char text[40];
  std::snprintf(text, sizeof text, isMuted() ? "VOLUME %d%% (SOUND OFF)" : "VOLUME %d%%",
                soundVolume());
  showNotice(text);
}

} // namespace

void playerTogglesFullscreen() {
  sdlWindowToggleFullscreen();
  saveSetting("fullscreen", sdlWindowIsFullscreen());
}

void playerTogglesMute() {
  toggleMute();
  showNotice(isMuted() ? "SOUND OFF" : "SOUND ON");
  saveSetting("mute", isMuted());
}

void playerStepsVolume(int steps) {
  stepVolume(steps);
  sayVolume();
  saveSetting("volume", soundVolume());
}

void windowSizeChanged() {
  sizePending = true;
  sizeChangedAt = SDL_GetTicks64();
}

void settleWindowSize() {
  if (!sizePending || SDL_GetTicks64() - sizeChangedAt < SettleMs) return;
  sizePending = false;
  // Fullscreen is kept as such; its size is the screen's.
  if (!sdlWindowIsOpen() || sdlWindowIsFullscreen()) return;
  int scale = sdlWindowScale();
  if (scale <= 0 || scale == keptScale) return;
  keptScale = scale;
  saveSetting("scale", scale);
}

void windowOpenedAtScale(int scale) {
  if (keptScale == 0) keptScale = scale;
  sizePending = false;
}
