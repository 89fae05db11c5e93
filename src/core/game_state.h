// The run's state: one struct, set to its start values in one place.
#pragma once

#include <cstdint>

struct Image;

enum EndReason : int32_t {
  Running = 0,
  QuitKey = 1,
  Drowned = 2,
  HitMine = 3,
  HitTank = 4,
  HitShell = 5
};

// A step has no upper bound but the field's: what 32 bits hold, about 48.5 hours. Every step up
// to that is exact, so a stall of any length below it scrolls and levels exactly as the game
// does; whatever moves by a step is worked out in 64 bits or doubles and held inside 32 bits.
constexpr int32_t MaxStepUnits = INT32_MAX;
constexpr double UnitsPerSecond = 12288.0;

constexpr int32_t CartMaxX = 36800;
constexpr int32_t CartMaxY = 27584;
constexpr int32_t CartStartY = 13824;

struct Cart {
  int32_t x;
  int32_t y;
  const Image* frame; // borrowed from its sprite set; null for none
};

struct GameState {
  int32_t columnsThisLevel;
  int32_t level;
  int32_t animTick;
  int32_t activeBanner; // BannerKind, 0 = none
  float bannerExpiry;
  int32_t stepUnits;
  float lastUpdateTime;
  int32_t endReason;
  Cart cart;
  int32_t score;
  // Not reset between runs: a later run inherits the remainder.
  int32_t scrollUnits;
};

extern GameState game;

// Start values in order; lastUpdateTime reads the clock. scrollUnits is kept.
void resetGameState();
// Adds to the score, saturating at the largest 32-bit value instead of wrapping.
void addScore(int64_t points);
