// Encodes pictures as compressed PNG files with an alpha channel, through libpng.
#pragma once

#include "picture.h"

#include <vector>

// 8-bit RGBA; pixels of the key colour become fully transparent black. The compression settings
// are fixed and no time or text chunk is written, so the bytes depend on the picture alone (and
// on the zlib in use, which the pack test pins by comparing bytes). Empty on failure.
std::vector<unsigned char> encodePng(const Picture& picture);
// The same, with one alpha value (0..255) for each pixel, for pictures with soft edges.
std::vector<unsigned char> encodePng(const Picture& picture, const std::vector<uint8_t>& alpha);
