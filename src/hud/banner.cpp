// The centre banner: raised by an event, gone two seconds later, drawn centred.
#include "hud/hud.h"

#include "assets/sound.h"
#include "assets/sprites.h"
#include "platform/screen.h"
#include "core/clock.h"
#include "core/game_state.h"

namespace {

constexpr double BannerSeconds = 2.0;
constexpr int BannerKinds = 4;

// Indexed by BannerKind; 0 plays nothing.
constexpr int32_t bannerSound[BannerKinds] = {0, 0, SoundHoleInOne, SoundLevelUp};

bool isBannerKind(int32_t kind) {
  return kind > 0 && kind < BannerKinds;
}

} // namespace

void showBanner(int32_t kind) {
  game.activeBanner = kind;
  if (isBannerKind(kind) && bannerSound[kind] != 0) playSound(bannerSound[kind]);
  game.bannerExpiry = static_cast<float>(clockSeconds() + BannerSeconds);
}

void expireBanner() {
  if (game.activeBanner != 0 && clockSeconds() > static_cast<double>(game.bannerExpiry))
    game.activeBanner = 0;
}

void drawBanner() {
  if (!isBannerKind(game.activeBanner)) return;
  const SpriteSet* set = bannerSet[game.activeBanner];
  if (!set || set->frames.empty() || !set->frames[0]) return;
  const Image& image = *set->frames[0];
  // An odd size puts the extra pixel to the right or below.
  int x = ScreenWidth / 2 - imageWidth(image) / 2;
  int y = ScreenHeight / 2 - imageHeight(image) / 2;
  putImage(static_cast<float>(x), static_cast<float>(y), image, Transparent);
}
