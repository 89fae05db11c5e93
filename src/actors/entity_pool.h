// The fixed pool of course objects: golfers, flags, balls, clubs, mines, tanks, shells.
#pragma once

#include "core/kinds.h"

#include <array>
#include <cstdint>

struct Entity {
  int32_t kind;
  int32_t x; // subpixels, left edge
  int32_t y; // subpixels, top edge
  int32_t velocity;
  float lastShot;
  int32_t substate;
};

constexpr int PoolSize = 301;
using EntityPool = std::array<Entity, PoolSize>;
extern EntityPool entities;

int findFreeSlot();
void spawnEntity(int32_t kind, int32_t pixelX, int32_t pixelY, int32_t substate);
void resetEntities();
void drawEntities();
