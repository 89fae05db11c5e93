// The game's icon, drawn from the pack's own pictures: the cart on a badge of grass.
#pragma once

#include "picture.h"

#include <cstdint>
#include <string>

constexpr int IconSize = 64;

// 64 x 64 from the pack's grass tile and cart, the key colour outside the badge.
Picture drawIcon(const Picture& grass, const Picture& cart, uint32_t outline);
// The icon as PNG files of 32, 64, 128 and 256 pixels, folder/icons/fairway-havoc-N.png.
void writeIcons(const Picture& icon, const std::string& folder);
