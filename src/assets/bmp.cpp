// The BMP reader: a picture's size from its header, then its pixels into a black picture.
#include "assets/asset_files.h"
#include "assets/sprites.h"

#include <cstdlib>

namespace {

constexpr size_t HeadersSize = 54; // file header 14 + info header 40
constexpr size_t MaxPaletteEntries = 256;

// Every read of the file's bytes goes through these: a byte past the end reads as 0.
struct ByteSpan {
  const unsigned char* data;
  size_t size;
};

uint32_t byteAt(ByteSpan span, uint64_t offset) {
  return offset < span.size ? span.data[offset] : 0u;
}

uint32_t le16(ByteSpan span, uint64_t offset) {
  return byteAt(span, offset) | byteAt(span, offset + 1) << 8;
}

uint32_t le32(ByteSpan span, uint64_t offset) {
  return le16(span, offset) | le16(span, offset + 2) << 16;
}

int32_t les32(ByteSpan span, uint64_t offset) {
  return static_cast<int32_t>(le32(span, offset));
}

bool sizeInRange(int32_t width, int32_t height) {
  return width >= 1 && width <= MaxImageWidth && height >= 1 && height <= MaxImageHeight;
}

uint64_t rowStride(uint64_t width, uint64_t bitsPerPixel) {
  return (width * bitsPerPixel + 31) / 32 * 4;
}

// The bytes a picture can use: its headers, palette and pixel rows. Nothing beyond them is
// read, however long the file.
uint64_t bytesUsed(ByteSpan header) {
  int32_t width = les32(header, 18);
  int32_t height = les32(header, 22);
  uint64_t offset = le32(header, 10);
  if (!sizeInRange(width, height)) return HeadersSize;
  uint64_t start = offset > HeadersSize ? offset : HeadersSize;
  return start +
         rowStride(static_cast<uint64_t>(width), le16(header, 28)) * static_cast<uint64_t>(height);
}

void decodeRow(ByteSpan file, uint64_t rowStart, uint64_t rowBytes, int bitsPerPixel,
               const uint32_t* palette, size_t paletteEntries, uint32_t* out, int width) {
  const unsigned char* row = file.data + rowStart;
  if (bitsPerPixel == 24 || bitsPerPixel == 32) {
    uint64_t pixelBytes = static_cast<uint64_t>(bitsPerPixel / 8);
    uint64_t whole = rowBytes / pixelBytes;
    int count = whole < static_cast<uint64_t>(width) ? static_cast<int>(whole) : width;
    for (int x = 0; x < count; ++x) {
      const unsigned char* p = row + static_cast<size_t>(x) * pixelBytes;
      uint32_t value = p[0] | p[1] << 8 | static_cast<uint32_t>(p[2]) << 16;
      if (bitsPerPixel == 32) value |= static_cast<uint32_t>(p[3]) << 24;
      out[x] = value;
    }
    return;
  }
  // Palette indices, the first pixel in the most significant bits of a byte.
  uint32_t mask = (1u << bitsPerPixel) - 1;
  for (int x = 0; x < width; ++x) {
    uint64_t bit = static_cast<uint64_t>(x) * static_cast<uint64_t>(bitsPerPixel);
    uint64_t byte = bit / 8;
    if (byte >= rowBytes) break;
    unsigned shift = static_cast<unsigned>(8 - bitsPerPixel - static_cast<int>(bit % 8));
    uint32_t index = (row[byte] >> shift) & mask;
    out[x] = index < paletteEntries ? palette[index] : 0u;
  }
}

} // namespace

void readBmpInto(const unsigned char* bytes, size_t size, Image& image) {
  ByteSpan file{bytes, bytes ? size : 0};
  if (byteAt(file, 0) != 'B' || byteAt(file, 1) != 'M') return;
  if (le32(file, 14) != 40) return;
  int bitsPerPixel = static_cast<int>(le16(file, 28));
  if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24 &&
      bitsPerPixel != 32)
    return;
  if (le32(file, 30) != 0) return; // compressed or colour masks
  uint64_t pixelOffset = le32(file, 10);

  // Whole entries between the headers and the pixel data, as far as the file holds them.
  uint32_t palette[MaxPaletteEntries];
  size_t paletteEntries = 0;
  uint64_t paletteEnd = pixelOffset < file.size ? pixelOffset : file.size;
  if (paletteEnd > HeadersSize) {
    uint64_t entries = (paletteEnd - HeadersSize) / 4;
    paletteEntries = entries < MaxPaletteEntries ? static_cast<size_t>(entries) : MaxPaletteEntries;
  }
  for (size_t i = 0; i < paletteEntries; ++i) {
    uint64_t at = HeadersSize + 4 * i;
    palette[i] = byteAt(file, at + 2) << 16 | byteAt(file, at + 1) << 8 | byteAt(file, at);
  }

  int width = imageWidth(image);
  int height = imageHeight(image);
  uint64_t stride = rowStride(static_cast<uint64_t>(width), static_cast<uint64_t>(bitsPerPixel));
  // Rows are stored bottom-up; where the data ends, the rows above stay black.
  for (int fileRow = 0; fileRow < height; ++fileRow) {
    uint64_t rowStart = pixelOffset + stride * static_cast<uint64_t>(fileRow);
    if (rowStart >= file.size) break;
    uint64_t left = file.size - rowStart;
    uint64_t rowBytes = left < stride ? left : stride;
    uint32_t* out = image.pixels + static_cast<size_t>(height - 1 - fileRow) * width;
    decodeRow(file, rowStart, rowBytes, bitsPerPixel, palette, paletteEntries, out, width);
  }
}

Image* pictureFromBytes(const unsigned char* bytes, size_t size) {
  ByteSpan file{bytes, bytes ? size : 0};
  int32_t width = les32(file, 18);
  int32_t height = les32(file, 22);
  if (!sizeInRange(width, height)) return nullptr;
  // No memory for the picture counts as a picture that did not load.
  Image* image = createImage(width, height);
  if (!image) return nullptr;
  readBmpInto(bytes, size, *image);
  return image;
}

Image* loadPicture(const char* path) {
  unsigned char* header = nullptr;
  size_t headerSize = 0;
  if (!readFilePrefix(path, HeadersSize, header, headerSize)) return nullptr;
  ByteSpan headerSpan{header, headerSize};
  int32_t width = les32(headerSpan, 18);
  int32_t height = les32(headerSpan, 22);
  uint64_t used = bytesUsed(headerSpan);
  std::free(header);
  if (!sizeInRange(width, height)) return nullptr;

  unsigned char* bytes = nullptr;
  size_t size = 0;
  size_t limit = used < SIZE_MAX ? static_cast<size_t>(used) : SIZE_MAX;
  if (!readFilePrefix(path, limit, bytes, size)) return nullptr;
  Image* image = pictureFromBytes(bytes, size);
  std::free(bytes);
  return image;
}
