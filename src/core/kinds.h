// The game's small enums: what the course, its objects and the banners are, and so which slot
// of every fixed table (sprites, sounds, behaviours) belongs to each.
#pragma once

#include <cstdint>

enum TerrainType : int32_t { Grass = 0, GrassSand = 1, Sand = 2, Water = 3, WaterDeep = 4 };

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

enum BannerKind : int32_t { NoBanner = 0, HoleInOne = 2, LevelUp = 3 };
