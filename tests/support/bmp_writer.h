// A small BMP writer for test fixtures: any bit depth, any header field patched afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct BmpPicture {
  int32_t width;
  int32_t height; // written as given; the rows written are |height|
  int bitsPerPixel;
  std::vector<uint32_t> palette; // 0x00RRGGBB
  // Top row first: palette indices up to 8 bits, 0x00RRGGBB for 24, the raw value otherwise.
  std::vector<uint32_t> pixels;
};

// Offsets of the header fields that tests patch.
constexpr size_t BmpPixelOffsetAt = 10;
constexpr size_t BmpInfoSizeAt = 14;
constexpr size_t BmpWidthAt = 18;
constexpr size_t BmpHeightAt = 22;
constexpr size_t BmpBitsAt = 28;
constexpr size_t BmpCompressionAt = 30;

std::vector<unsigned char> bmpBytes(const BmpPicture& picture);
void putLe16(std::vector<unsigned char>& bytes, size_t offset, uint32_t value);
void putLe32(std::vector<unsigned char>& bytes, size_t offset, uint32_t value);

bool writeBytes(const std::string& path, const std::vector<unsigned char>& bytes);
bool writeBmp(const std::string& path, const BmpPicture& picture);
// A 24-bit picture of one colour.
bool writeSolidBmp(const std::string& path, int32_t width, int32_t height, uint32_t colour);
