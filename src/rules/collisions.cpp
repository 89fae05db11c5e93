// The collision pass: the cart against every course object in slot order, then the ground.
#include "rules/collisions.h"

#include "actors/entity_pool.h"
#include "assets/sound.h"
#include "course/terrain.h"
#include "hud/hud.h"
#include "core/clock.h"
#include "core/game_state.h"

#include <cmath>
#include <limits>

namespace {

// The cart's body inside its 64x48 picture: 11 and 3 pixels in, 41 x 42 pixels.
constexpr int32_t CartBoxLeft = 704;
constexpr int32_t CartBoxTop = 192;
constexpr int32_t CartBoxWidth = 2624;
constexpr int32_t CartBoxHeight = 2688;

struct BoxSize {
  int32_t width;
  int32_t height;
};

// Zero for the kinds that never collide.
constexpr BoxSize kindBox[EntityKindCount] = {
    {0, 0},       // Free
    {1024, 1024}, // Golfer
    {0, 0},       // GolferBlood
    {1024, 1024}, // Flag
    {0, 0},       // FlagTired
    {512, 512},   // Ball
    {0, 0},       // Club
    {1856, 1856}, // Mine
    {4096, 3072}, // Tank
    {1280, 384},  // Shell
};

// A standing flag's hole: 8 x 8 pixels, 4 pixels in from its corner.
constexpr int32_t HoleInset = 256;
constexpr int32_t HoleSize = 512;

constexpr int32_t StruckBallVelocity = 384;
constexpr int32_t GolferPoints = 100;
constexpr int32_t FlagPoints = 10;
constexpr int32_t HolePoints = 200;

struct Probe {
  int32_t dx;
  int32_t dy;
};

// Tested in this order; 3328 is the first subpixel column right of the cart's box.
constexpr Probe waterProbes[4] = {{704, 576}, {704, 2496}, {3328, 576}, {3328, 2496}};

// Positions come from other modules: an offset past the 32-bit range sticks at its end.
int32_t shifted(int32_t value, int32_t offset) {
  int64_t sum = int64_t{value} + offset;
  if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(sum);
}

Box cartBox() {
  return Box{shifted(game.cart.x, CartBoxLeft), shifted(game.cart.y, CartBoxTop), CartBoxWidth,
             CartBoxHeight};
}

Box entityBox(const Entity& e) {
  const BoxSize& size = kindBox[e.kind];
  return Box{e.x, e.y, size.width, size.height};
}

// A ball scores at the first standing flag, in slot order, whose hole it overlaps.
void sinkBallIfInHole(Entity& ball) {
  Box ballBox = entityBox(ball);
  for (const Entity& flag : entities) {
    if (flag.kind != Flag) continue;
    Box hole{shifted(flag.x, HoleInset), shifted(flag.y, HoleInset), HoleSize, HoleSize};
    if (overlaps(hole, ballBox)) {
      addScore(HolePoints);
      ball.kind = Free;
      showBanner(HoleInOne);
      return;
    }
  }
}

// False when the run ended here and the rest of the pool is not looked at.
bool collideEntity(Entity& e, const Box& cart) {
  switch (e.kind) {
  case Golfer:
    if (overlaps(entityBox(e), cart)) {
      e.kind = GolferBlood;
      addScore(GolferPoints);
      playSound(SoundRunOver1 + static_cast<int32_t>(std::floor(randomFraction() * 4)));
    }
    return true;
  case Flag:
    if (overlaps(entityBox(e), cart)) {
      e.kind = FlagTired;
      addScore(FlagPoints);
    }
    return true;
  case Ball:
    if (overlaps(entityBox(e), cart)) e.velocity = StruckBallVelocity;
    sinkBallIfInHole(e);
    return true;
  case Mine:
  case Tank:
  case Shell:
    if (!overlaps(entityBox(e), cart)) return true;
    game.endReason = e.kind == Mine ? HitMine : (e.kind == Tank ? HitTank : HitShell);
    showExplosion();
    return false;
  default:
    return true;
  }
}

bool isDeepWaterAt(int64_t px, int64_t py) {
  // Real divisions, rounded down, as the tiles are laid out on screen.
  double column = std::floor((static_cast<double>(game.scrollUnits + px) / 64.0) / 64.0);
  double row = std::floor((static_cast<double>(py) / 64.0) / 48.0);
  // After a long step scrollUnits can pass a whole column: nothing lies beyond the grid.
  if (column < 0 || column >= GridColumns || row < 0 || row >= GridRows) return false;
  return cellAt(static_cast<int>(column), static_cast<int>(row)) == WaterDeep;
}

} // namespace

bool overlaps(const Box& a, const Box& b) {
  return int64_t{a.left} + a.width > b.left && a.left < int64_t{b.left} + b.width &&
         int64_t{a.top} + a.height > b.top && a.top < int64_t{b.top} + b.height;
}

void checkCollisions() {
  Box cart = cartBox();
  for (Entity& e : entities) {
    if (e.kind == Free) continue;
    if (!collideEntity(e, cart)) break;
  }
  // Also after an explosion: the splash may follow it in the same step.
  for (const Probe& probe : waterProbes) {
    if (isDeepWaterAt(int64_t{game.cart.x} + probe.dx, int64_t{game.cart.y} + probe.dy)) {
      game.endReason = Drowned;
      showSplash();
      return;
    }
  }
}
