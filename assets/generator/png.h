// Encodes pictures as PNG files with an alpha channel, using stored (uncompressed) deflate blocks.
#pragma once

#include "picture.h"

#include <vector>

// 8-bit RGBA; pixels of the key colour become fully transparent black. Stored blocks, CRC-32
// and Adler-32 are all PNG needs, so no compression library is involved and the bytes depend
// on the picture alone.
std::vector<unsigned char> encodePng(const Picture& picture);
// The same, with one alpha value (0..255) for each pixel, for pictures with soft edges.
std::vector<unsigned char> encodePng(const Picture& picture, const std::vector<uint8_t>& alpha);
