// The game's icon, drawn from the pack's own pictures: the cart on a badge of grass.
#pragma once

#include "pack.h"

#include <string>

constexpr int IconSize = 64;

// 64 x 64, the key colour outside the badge.
Picture drawIcon(const Pack& pack);
// The icon as PNG files of 32, 64, 128 and 256 pixels, folder/icons/fairway-havoc-N.png.
void writeIcons(const Pack& pack, const std::string& folder);
