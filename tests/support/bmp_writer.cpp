// A small BMP writer for test fixtures.
#include "support/bmp_writer.h"

#include <cstdio>
#include <cstdlib>

// Builds BMP files in memory and writes them to disk for tests that need good or deliberately odd
// pictures. bmpBytes lays out header, palette and padded rows through the little-endian putters,
// and writeBmp hands the result to writeBytes. Header fields keep the values given, even where no
// pixels can follow from them. The putters grow the vector with zeros when the offset lies past
// its end.
void putLe16(std::vector<unsigned char>& bytes, size_t offset, uint32_t value) {
  if (bytes.size() < offset + 2) bytes.resize(offset + 2);
  bytes[offset] = static_cast<unsigned char>(value);
  bytes[offset + 1] = static_cast<unsigned char>(value >> 8);
}

void putLe32(std::vector<unsigned char>& bytes, size_t offset, uint32_t value) {
  putLe16(bytes, offset, value & 0xFFFF);
  putLe16(bytes, offset + 2, value >> 16);
}

std::vector<unsigned char> bmpBytes(const BmpPicture& picture) {
  int64_t width = picture.width > 0 ? picture.width : 0;
  // Widened before the sign is dropped, because the lowest int32_t has no positive counterpart in
  // 32 bits.
  int64_t rows = picture.height < 0 ? -static_cast<int64_t>(picture.height) : picture.height;
  int64_t bits = picture.bitsPerPixel;
  // Rows are padded to a multiple of 4 bytes: 23 pixels at 24 bits are 552 bits, 69 bytes, stored
  // in 72.
  size_t stride = static_cast<size_t>((width * bits + 31) / 32 * 4);
  size_t pixelOffset = 54 + 4 * picture.palette.size();
  std::vector<unsigned char> bytes(pixelOffset + stride * static_cast<size_t>(rows), 0);
  bytes[0] = 'B';
  bytes[1] = 'M';
  putLe32(bytes, 2, static_cast<uint32_t>(bytes.size()));
  putLe32(bytes, BmpPixelOffsetAt, static_cast<uint32_t>(pixelOffset));
  putLe32(bytes, BmpInfoSizeAt, 40);
  putLe32(bytes, BmpWidthAt, static_cast<uint32_t>(picture.width));
  putLe32(bytes, BmpHeightAt, static_cast<uint32_t>(picture.height));
  putLe16(bytes, 26, 1);
  putLe16(bytes, BmpBitsAt, static_cast<uint32_t>(picture.bitsPerPixel));
  putLe32(bytes, 34, static_cast<uint32_t>(stride * static_cast<size_t>(rows)));
  putLe32(bytes, 46, static_cast<uint32_t>(picture.palette.size()));
  for (size_t i = 0; i < picture.palette.size(); ++i) {
    uint32_t c = picture.palette[i];
    bytes[54 + 4 * i] = static_cast<unsigned char>(c);
    bytes[55 + 4 * i] = static_cast<unsigned char>(c >> 8);
    bytes[56 + 4 * i] = static_cast<unsigned char>(c >> 16);
  }
  for (int64_t y = 0; y < rows; ++y) {
    // Bottom-up unless the height says top-down.
    int64_t fileRow = picture.height < 0 ? y : rows - 1 - y;
    unsigned char* row = bytes.data() + pixelOffset + stride * static_cast<size_t>(fileRow);
    for (int64_t x = 0; x < width; ++x) {
      size_t at = static_cast<size_t>(y * width + x);
      // A pixel list shorter than the picture is allowed; the rest becomes 0.
      uint64_t p = at < picture.pixels.size() ? picture.pixels[at] : 0;
      if (bits > 0 && bits % 8 == 0) {
        // Low byte first. The limit of 8 keeps the shift below the 64 bits of p; bytes beyond that
        // stay zero.
        for (int64_t b = 0; b < bits / 8 && b < 8; ++b)
          row[static_cast<size_t>(x * (bits / 8) + b)] = static_cast<unsigned char>(p >> (8 * b));
      } else if (bits == 1 || bits == 2 || bits == 4) {
        int64_t bit = x * bits;
        // The leftmost pixel takes the highest bits: at 4 bits, x = 1 starts at bit 4, so the
        // shift is 0 and it fills the low half of byte 0.
        unsigned shift = static_cast<unsigned>(8 - bits - bit % 8);
        row[static_cast<size_t>(bit / 8)] |=
            static_cast<unsigned char>((p & ((1u << bits) - 1)) << shift);
      }
      // Other depths: the pixel bytes stay zero.
    }
  }
  return bytes;
}

bool writeBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose comes first so the file is closed even after a short write, and because buffered bytes
  // can still fail to reach the disk there.
  return std::fclose(file) == 0 && ok;
}

bool writeBmp(const std::string& path, const BmpPicture& picture) {
  return writeBytes(path, bmpBytes(picture));
}

bool writeSolidBmp(const std::string& path, int32_t width, int32_t height, uint32_t colour) {
  BmpPicture picture{width, height, 24, {}, {}};
  int64_t count = static_cast<int64_t>(width) * std::abs(static_cast<int64_t>(height));
  picture.pixels.assign(static_cast<size_t>(count > 0 ? count : 0), colour);
  return writeBmp(path, picture);
}
