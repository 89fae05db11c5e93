// The run's state and its start values.
#include "core/game_state.h"

#include "core/clock.h"

#include <limits>

GameState game;

void resetGameState() {
  game.columnsThisLevel = 0;
  game.level = 1;
  game.animTick = 0;
  game.activeBanner = 0;
  game.bannerExpiry = 0.0f;
  game.stepUnits = 0;
  game.lastUpdateTime = static_cast<float>(clockSeconds());
  game.endReason = Running;
  game.cart.x = 0;
  game.cart.y = CartStartY;
  // Never a picture of the previous run's released artwork.
  game.cart.frame = nullptr;
  game.score = 0;
}

void addScore(int64_t points) {
  int64_t sum = static_cast<int64_t>(game.score) + points;
  constexpr int64_t top = std::numeric_limits<int32_t>::max();
  constexpr int64_t bottom = std::numeric_limits<int32_t>::min();
  game.score = static_cast<int32_t>(sum > top ? top : (sum < bottom ? bottom : sum));
}
