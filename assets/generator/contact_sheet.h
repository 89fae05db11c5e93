// Every sprite set of the pack, every frame, on the grass at 1x and at 4x, for judging by eye.
#pragma once

#include "pack.h"

#include <string>

// Writes a PNG when the name ends in ".png", otherwise a 24-bit BMP.
void writeContactSheet(const Pack& pack, const std::string& outPath);
