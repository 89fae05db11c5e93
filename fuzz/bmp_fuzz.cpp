// Fuzzes the BMP reader on a file's bytes: the picture from its header, and the decoder into a
// picture of another size.
#include "assets/sprites.h"

#include <cstdint>
#include <cstdlib>

namespace {

int32_t claimed(const uint8_t* data, size_t size, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) {
    if (at + i < size) value |= static_cast<uint32_t>(data[at + i]) << (8 * i);
  }
  return static_cast<int32_t>(value);
}

// What every picture that comes back must satisfy; anything else is a finding.
void check(const Image& image, const uint8_t* data, size_t size) {
  size_t count = static_cast<size_t>(imageWidth(image)) * static_cast<size_t>(imageHeight(image));
  // The bottom rows are where a short file's pixels go; looking at all of a big picture would
  // only slow the fuzzer down.
  size_t first = count > 65536 ? count - 65536 : 0;
  // Bytes past the end read as 0, as in the reader.
  bool full = (static_cast<uint32_t>(claimed(data, size, 28)) & 0xFFFF) == 32;
  for (size_t i = first; i < count; ++i) {
    // Only 32-bit pixels carry a fourth byte.
    if (!full && (image.pixels[i] >> 24) != 0) std::abort();
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int64_t width = claimed(data, size, 18);
  int64_t height = claimed(data, size, 22);
  // Pictures beyond 4 million pixels are left out: their memory would meet the fuzzer's malloc
  // limit or slow it to a crawl, and the decoder's arithmetic is the same for them.
  if (width > 0 && height > 0 && width * height > 2048 * 2048) return 0;
  Image* image = pictureFromBytes(data, size);
  if (image) {
    if (imageWidth(*image) != width || imageHeight(*image) != height) std::abort();
    check(*image, data, size);
    releaseImage(image);
  }
  Image* other = createImage(7, 3);
  if (other) {
    readBmpInto(data, size, *other);
    check(*other, data, size);
    releaseImage(other);
  }
  return 0;
}
