// Every sprite set of the pack, every frame, on the grass at 1x and at 4x, for judging by eye.
#pragma once

#include "pack.h"

#include <cstdint>
#include <string>

// Writes a PNG when the name ends in ".png", otherwise a 24-bit BMP.
void writeContactSheet(const Pack& pack, const std::string& outPath);
// The first frame of every listed set at 2x on grass in numbered cells, small enough for one
// screen; a seed other than 0 shuffles the order. Prints each number with its set.
void writeNumberedSheet(const Pack& pack, const std::string& outPath, uint64_t seed);
