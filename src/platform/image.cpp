// Pictures in memory.
#include "platform/image.h"

#include <cstdlib>
#include <new>

namespace {

// Allocates and frees pixel buffers, keeping a running byte total that a successful creation
// raises and a release lowers by the same amount.
uint64_t bytesInUse = 0;

uint64_t pixelBytes(const Image& image) {
  return static_cast<uint64_t>(imageWidth(image)) * imageHeight(image) * sizeof(uint32_t);
}

} // namespace

Image* createImage(int width, int height) {
  if (width < 1 || width > MaxImageWidth || height < 1 || height > MaxImageHeight) return nullptr;
  Image* image = new (std::nothrow) Image{};
  if (!image) return nullptr;
  // calloc: zero pages come lazily, so a huge picture from a tiny file costs little.
  image->pixels = static_cast<uint32_t*>(
      std::calloc(static_cast<size_t>(width) * static_cast<size_t>(height), sizeof(uint32_t)));
  if (!image->pixels) {
    delete image;
    return nullptr;
  }
  // The width sits above the three low bits: 640 gives 5124, and the widest, 8191, gives 65532,
  // which still fits 16 bits.
  image->info = static_cast<uint16_t>((width << 3) | 4);
  image->height = static_cast<uint16_t>(height);
  bytesInUse += pixelBytes(*image);
  return image;
}

void releaseImage(Image*& image) {
  if (!image) return;
  // Worked out from the image's own size fields, so it has to come before the delete.
  bytesInUse -= pixelBytes(*image);
  std::free(image->pixels);
  delete image;
  image = nullptr;
}

uint64_t imageBytesInUse() {
  return bytesInUse;
}
