// The player's cart: steering from the arrow keys, its picture, drawing.
#include "actors/cart.h"

#include "assets/sprites.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "core/game_state.h"

#include <cmath>

namespace {

constexpr double VerticalSpeed = 1.5;
constexpr double LeftSpeed = 2.0;
constexpr double RightSpeed = 0.8;

double clampTo(double value, double top) {
  return value < 0 ? 0 : (value > top ? top : value);
}

} // namespace

void steerCart() {
  // Whole numbers are exact in double at every size reached here, so nothing overflows.
  double s = game.stepUnits;
  double nx = game.cart.x;
  double ny = game.cart.y;
  if (isKeyDown(ScanUp)) ny = std::nearbyint(ny - VerticalSpeed * s);
  if (isKeyDown(ScanDown)) ny = std::nearbyint(ny + VerticalSpeed * s);
  if (isKeyDown(ScanLeft)) nx = nx - LeftSpeed * s;
  if (isKeyDown(ScanRight)) nx = std::nearbyint(nx + RightSpeed * s);
  ny = clampTo(ny, CartMaxY);
  nx = clampTo(nx, CartMaxX);
  // The picture follows the move that survived the clamp.
  int32_t slot = cartSprite;
  if (ny < game.cart.y) slot = cartUpSprite;
  if (ny > game.cart.y) slot = cartDownSprite;
  game.cart.x = static_cast<int32_t>(nx);
  game.cart.y = static_cast<int32_t>(ny);
  game.cart.frame = currentFrame(slot);
}

void drawCart() {
  const Image* frame = game.cart.frame;
  if (!frame) return;
  putImage(static_cast<float>(game.cart.x / 64.0), static_cast<float>(game.cart.y / 64.0), *frame,
           Transparent);
}
