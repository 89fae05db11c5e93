// A steering bot for whole-run tests.
#include "support/bot.h"

#include "actors/entity_pool.h"
#include "course/terrain.h"
#include "platform/keyboard.h"
#include "platform/scripted/scripted.h"
#include "core/game_state.h"

#include <cstdlib>
#include <filesystem>

namespace {

constexpr int32_t Pixel = 64;

void hold(bool up, bool down, bool left, bool right) {
  scripted::setKey(ScanUp, up);
  scripted::setKey(ScanDown, down);
  scripted::setKey(ScanLeft, left);
  scripted::setKey(ScanRight, right);
}

// Up or down towards a top edge, with a dead band so the cart settles.
void towardsRow(int32_t targetY, bool left, bool right) {
  int32_t dy = targetY - game.cart.y;
  hold(dy<-2 * Pixel, dy> 2 * Pixel, left, right);
}

// The nearest entity of a kind ahead of (or, behind, beside) the cart.
int nearest(int32_t kind, bool ahead) {
  int best = -1;
  int64_t bestDistance = 0;
  for (int i = 0; i < PoolSize; ++i) {
    const Entity& e = entities[i];
    if (e.kind != kind) continue;
    int64_t dx = static_cast<int64_t>(e.x) - game.cart.x;
    if (ahead && dx < 0) continue;
    int64_t distance = std::llabs(dx);
    if (best < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

} // namespace

void botSteer(BotGoal goal, BotMemory& memory) {
  switch (goal) {
  case BotIdle:
    hold(false, false, false, false);
    return;
  case BotMine:
  case BotShell: {
    int target = nearest(goal == BotMine ? Mine : Tank, true);
    if (target < 0) return hold(false, false, true, false);
    // A shell leaves the tank 21 px below its top; meet it with the middle of the cart.
    int32_t offset = goal == BotMine ? -10 * Pixel : -3 * Pixel;
    return towardsRow(entities[target].y + offset, true, false);
  }
  case BotTank: {
    // Shells fly left, so come at the tank from behind: wait on the right, out of its band.
    int target = nearest(Tank, false);
    bool behind = target >= 0 && entities[target].x + 50 * Pixel < game.cart.x;
    if (target < 0 || entities[target].x > game.cart.x + 40 * Pixel) {
      int32_t away = target >= 0 && entities[target].y > 15000 ? 0 : 27584;
      return towardsRow(away, false, game.cart.x < 400 * Pixel);
    }
    if (behind) return hold(false, false, true, false);
    return towardsRow(entities[target].y, false, false);
  }
  case BotDeepWater: {
    for (int row = 0; row < GridRows; ++row)
      for (int column = 1; column <= 3; ++column)
        if (cellAt(column, row) == WaterDeep)
          return towardsRow(row * TileUnitsHigh + 4 * Pixel, true, false);
    return hold(false, false, true, false);
  }
  case BotSurvive: {
    // Keep off deep water: the nearest row that is dry under and just ahead of the cart.
    int column = (game.scrollUnits + game.cart.x + 704) / TileUnitsWide;
    int here = (game.cart.y + 1536) / TileUnitsHigh;
    int best = here;
    for (int distance = 0; distance < GridRows; ++distance) {
      int candidates[2] = {here - distance, here + distance};
      for (int row : candidates) {
        if (row < 0 || row >= GridRows) continue;
        bool dry = true;
        for (int c = column; c <= column + 2 && c < GridColumns; ++c)
          dry = dry && cellAt(c, row) != WaterDeep;
        if (dry) {
          best = row;
          distance = GridRows;
          break;
        }
      }
    }
    return towardsRow(best * TileUnitsHigh + 2 * Pixel, false, false);
  }
  case BotWander: {
    if (memory.passesLeft-- <= 0) {
      memory.random ^= memory.random << 13;
      memory.random ^= memory.random >> 17;
      memory.random ^= memory.random << 5;
      memory.keys = memory.random >> 28;
      memory.passesLeft = static_cast<int>((memory.random >> 8) & 31);
    }
    return hold(memory.keys & 1, memory.keys & 2, memory.keys & 4, memory.keys & 8);
  }
  }
}

void botSkipLevel() {
  scripted::setKey(ScanPageUp, true);
  // Released while the loop waits for it, so the key is seen down exactly once.
  scripted::keyAt(scripted::now() + 0.1, ScanPageUp, false);
}

void copyGamePack() {
  namespace fs = std::filesystem;
  fs::path game = fs::path(__FILE__).parent_path().parent_path().parent_path() / "game";
  fs::copy(game / "art", "art", fs::copy_options::recursive);
  fs::copy(game / "sound", "sound", fs::copy_options::recursive);
}
