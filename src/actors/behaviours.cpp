// What every course object does in an update step: drifting, rolling, firing, fleeing.
#include "actors/behaviours.h"

#include "core/clock.h"
#include "core/game_state.h"
#include "core/rounding.h"

#include <cmath>
#include <limits>

namespace {

// Distances are in 64ths of a pixel, as the division by 64.0 before each spawn shows: 19200 is 300
// pixels, 9600 is 150, 3072 is 48 and 4096 is 64.
constexpr int64_t StopDistance = 19200;
constexpr int64_t FleeDistance = 9600;
constexpr int64_t CartBand = 3072;
constexpr int64_t TankAim = 4096;
constexpr double Sqrt2 = 1.414213562373095;
constexpr double RunSpeed = 0.75;
constexpr double ForwardRunSpeed = 0.25;
constexpr double BallSlowdownUnits = 192.0;
constexpr int ClubVariants = 3;
constexpr int32_t ShellDropPixels = 21;

// Saturates instead of wrapping, so an object drifting far left cannot reappear at the far right
// and miss its removal bound.
int32_t clampToInt32(int64_t value) {
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// Lying still on the course is drifting left with it.
void drift(Entity& e, int64_t units) {
  e.x = clampToInt32(e.x - units);
}

bool aboveBand(int32_t y) {
  return y < game.cart.y;
}
bool belowBand(int32_t y) {
  return y > static_cast<int64_t>(game.cart.y) + CartBand;
}

// The variant is truncated, not rounded: a fraction of 0.7 gives 2.1, so variant 2.
void dropClub(const Entity& golfer) {
  int variant = static_cast<int>(randomFraction() * ClubVariants);
  spawnEntity(Club, roundToInt32(golfer.x / 64.0), roundToInt32(golfer.y / 64.0), variant);
}

// The switch acts on the substate held at entry, so at most one case runs per step: a golfer
// already inside the flee distance still spends one step in Stop before running.
void updateGolfer(Entity& e, int32_t s) {
  // In this order: folding 0.75 / sqrt 2 into one constant rounds some steps differently.
  double diagonal = s * RunSpeed / Sqrt2;
  switch (e.substate) {
  case Golfing:
    if (cartDistance(e) < StopDistance) e.substate = Stop;
    drift(e, s);
    break;
  case Stop:
    if (cartDistance(e) < FleeDistance) {
      e.substate = RunForward;
      // Dropped where it stood before this step's move.
      dropClub(e);
      // RunForward stands only when the golfer is level with the cart's band, from the cart's y to
      // 3072 below it; the two tests exclude each other.
      if (aboveBand(e.y)) e.substate = RunUp;
      if (belowBand(e.y)) e.substate = RunDown;
    }
    drift(e, s);
    break;
  case RunUp:
    e.x = roundToInt32(e.x - diagonal);
    e.y = roundToInt32(e.y - diagonal);
    // The cart may have moved past the golfer since the last step, so the direction is chosen
    // again from the new position.
    if (e.y > game.cart.y) e.substate = belowBand(e.y) ? RunDown : RunForward;
    break;
  case RunDown:
    e.x = roundToInt32(e.x - diagonal);
    e.y = roundToInt32(e.y + diagonal);
    if (e.y < static_cast<int64_t>(game.cart.y) + CartBand)
      e.substate = aboveBand(e.y) ? RunUp : RunForward;
    break;
  case RunForward:
    e.x = roundToInt32(e.x - s * ForwardRunSpeed);
    if (aboveBand(e.y)) e.substate = RunUp;
    if (belowBand(e.y)) e.substate = RunDown;
    break;
  default:
    break;
  }
  if (e.x < -1024 || e.y < -1024 || e.y > 31744) e.kind = Free;
}

void rollBall(Entity& e, int32_t s) {
  double perVelocity = s / BallSlowdownUnits;
  // Velocity pushes right while the course carries the ball left by s. At 192 the two cancel and x
  // stands still; at 384 the ball gains s, and at 0 it simply drifts.
  e.x = roundToInt32(e.x + perVelocity * e.velocity - s);
  if (e.velocity > 0) e.velocity = roundToInt32(e.velocity - perVelocity);
  if (e.x < -512 || e.x > 81920 || e.y < -512 || e.y > 31232) e.kind = Free;
}

void updateTank(Entity& e, int32_t s) {
  drift(e, s);
  int64_t apart = static_cast<int64_t>(e.y) - game.cart.y;
  if (apart < 0) apart = -apart;
  // Seconds between shots, shrinking by a tenth per level: 3.5 at level 25, 3.0 at level 30.
  double reload = 3.5 - (game.level - 25) / 10.0;
  if (apart < TankAim && clockSeconds() - static_cast<double>(e.lastShot) > reload) {
    spawnEntity(Shell, roundToInt32(e.x / 64.0), roundToInt32(e.y / 64.0 + ShellDropPixels), 0);
    // Reloads even when the pool had no room for the shell.
    e.lastShot = static_cast<float>(clockSeconds());
  }
  if (e.x < -4096) e.kind = Free;
}

void removeLeftOf(Entity& e, int32_t bound) {
  if (e.x < bound) e.kind = Free;
}

} // namespace

// Each object moves first and is then tested against its bound, so one that crosses it is freed in
// the same step. Freeing only marks the slot's kind, which leaves the walk over the pool
// undisturbed.
void updateEntities() {
  int32_t s = game.stepUnits;
  for (Entity& e : entities) {
    switch (e.kind) {
    case Golfer:
      updateGolfer(e, s);
      break;
    case GolferBlood:
    case Flag:
    case Club:
      drift(e, s);
      removeLeftOf(e, -1024);
      break;
    case FlagTired:
      drift(e, s);
      removeLeftOf(e, -2048);
      break;
    case Ball:
      rollBall(e, s);
      break;
    case Mine:
      drift(e, s);
      removeLeftOf(e, -1856);
      break;
    case Tank:
      updateTank(e, s);
      break;
    case Shell:
      // Twice the course's speed; the product is formed in 64 bits so that doubling cannot
      // overflow.
      drift(e, 2 * static_cast<int64_t>(s));
      removeLeftOf(e, -1280);
      break;
    default:
      break;
    }
  }
}

int64_t cartDistance(const Entity& entity) {
  int64_t dx = static_cast<int64_t>(game.cart.x) - entity.x;
  int64_t dy = static_cast<int64_t>(game.cart.y) - entity.y;
  uint64_t ax = static_cast<uint64_t>(dx < 0 ? -dx : dx);
  uint64_t ay = static_cast<uint64_t>(dy < 0 ? -dy : dy);
  // Below 2^31 each square is under 2^62, so their sum fits in 64 bits. Larger distances take the
  // floating-point path, which may be slightly inexact.
  constexpr uint64_t ExactLimit = uint64_t{1} << 31;
  if (ax >= ExactLimit || ay >= ExactLimit)
    return static_cast<int64_t>(
        std::floor(std::hypot(static_cast<double>(ax), static_cast<double>(ay))));
  // Exact floor of the root: the double estimate can be one off near perfect squares.
  uint64_t n = ax * ax + ay * ay;
  uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<double>(n)));
  while (r * r > n)
    --r;
  while ((r + 1) * (r + 1) <= n)
    ++r;
  return static_cast<int64_t>(r);
}
