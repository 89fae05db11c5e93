// A picture in memory in the screen's pixel format: 0x00RRGGBB, top row first.
#pragma once

#include <cstdint>

struct Image {
  uint16_t info;    // bits 0-2: bytes per pixel (4), bits 3-15: width, 1..8191
  uint16_t height;  // 1..65535
  uint32_t* pixels; // width * height pixels, rows top to bottom
};

constexpr int MaxImageWidth = 8191;
constexpr int MaxImageHeight = 65535;

inline int imageWidth(const Image& image) {
  return image.info >> 3;
}
inline int imageHeight(const Image& image) {
  return image.height;
}

// A black picture, or null when the size is out of range or its memory cannot be had.
Image* createImage(int width, int height);
void releaseImage(Image*& image);
// The pixel memory of all pictures that exist now, in bytes.
uint64_t imageBytesInUse();
