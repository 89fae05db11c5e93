// The 64 x 48 course tiles, painted from tiling noise so they repeat without seams.
#pragma once

#include "picture.h"
#include "text.h"

#include <string>

constexpr int TileWidth = 64;
constexpr int TileHeight = 48;

// How many frames a terrain set has, or 0 when the name is not a terrain set.
int terrainFrames(const std::string& name);
Picture drawTerrain(const std::string& name, int frame, const Palette& palette);
