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

// Long stalls are cut here (85 s): every object has left the field by then, and no later
// arithmetic on positions can overflow.
constexpr int32_t MaxStepUnits = 1048576;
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
