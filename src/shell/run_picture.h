// A run's last page, small: 160 x 120, each pixel the mean of a 4 x 4 block, as a PNG.
#pragma once

#include <cstdint>
#include <string>

constexpr int PictureWidth = 160;
constexpr int PictureHeight = 120;

// The PNG's bytes; empty when it could not be made.
std::string runPicturePng(const uint32_t* page);
