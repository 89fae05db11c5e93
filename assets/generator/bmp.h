// Encodes pictures as uncompressed Windows BMP files of 1, 4, 8, 24 or 32 bits per pixel.
#pragma once

#include "picture.h"

#include <string>
#include <vector>

// Indexed depths take their palette from the colours used, in ascending order, padded with
// black to the full 2, 16 or 256 entries. Returns an empty vector with a message in `error`
// when the picture has more colours than the depth can hold.
std::vector<unsigned char> encodeBmp(const Picture& picture, int bitsPerPixel, std::string& error);
