// The two end screens: an explosion and a splash, each shown for a second and a half.
#include "rules/collisions.h"

#include "assets/sound.h"
#include "assets/sprites.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/page_flip.h"

namespace {

constexpr int EndScreenMs = 1500;
constexpr uint32_t SplashBlue = 0x0000FF;
constexpr float KersplooshTop = 208.0f;

const Image* firstFrame(const SpriteSet* set) {
  if (!set || set->frames.empty()) return nullptr;
  return set->frames[0];
}

} // namespace

void showExplosion() {
  clearScreen();
  // XOR on the black page leaves the picture exactly as stored.
  if (const Image* kaboom = firstFrame(kaboomSet)) putImage(0.0f, 0.0f, *kaboom, Xor);
  playSound(SoundExplode);
  flipPages();
  sleepMs(EndScreenMs);
}

void showSplash() {
  clearScreen();
  floodFill(0, 0, SplashBlue);
  // Opaque: the picture's magenta shows as it is.
  if (const Image* splash = firstFrame(kersplooshSet)) {
    putImage(0.0f, KersplooshTop, *splash, Opaque);
  }
  playSound(SoundKersploosh);
  flipPages();
  sleepMs(EndScreenMs);
}
