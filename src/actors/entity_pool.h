// The fixed pool of course objects: golfers, flags, balls, clubs, mines, tanks, shells.
#pragma once

#include <array>
#include <cstdint>

enum EntityKind : int32_t {
  Free = 0,
  Golfer = 1,
  GolferBlood = 2,
  Flag = 3,
  FlagTired = 4,
  Ball = 5,
  Club = 6,
  Mine = 7,
  Tank = 8,
  Shell = 9,
};
constexpr int EntityKindCount = 10;

enum GolferState : int32_t { Golfing = 0, Stop = 1, RunUp = 2, RunDown = 3, RunForward = 4 };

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
