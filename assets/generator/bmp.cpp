// Writes the 14-byte file header, the 40-byte info header, the palette and bottom-up rows.
#include "bmp.h"

#include <algorithm>
#include <map>

// Builds the file front to back in one byte vector, so the order of the calls is the file layout.
// The two helpers store values low byte first. encodeBmp reduces the picture to its sorted
// distinct colours; at indexed depths a colour's place in that list is both its palette slot and
// the value stored for its pixels. Sizes and offsets are worked out before the first byte is
// pushed.
static void put16(std::vector<unsigned char>& out, uint32_t v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}

static void put32(std::vector<unsigned char>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

std::vector<unsigned char> encodeBmp(const Picture& picture, int bitsPerPixel, std::string& error) {
  std::vector<unsigned char> out;
  bool indexed = bitsPerPixel <= 8;
  uint32_t paletteSize = indexed ? 1u << bitsPerPixel : 0;

  std::vector<uint32_t> colours(picture.pixels);
  std::sort(colours.begin(), colours.end());
  colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
  // Nothing has been pushed yet, so the vector returned on failure is still empty.
  if (indexed && colours.size() > paletteSize) {
    error = std::to_string(colours.size()) + " colours do not fit " + std::to_string(bitsPerPixel) +
            " bits";
    return out;
  }
  std::map<uint32_t, uint32_t> indexOf;
  for (size_t i = 0; i < colours.size(); ++i)
    indexOf[colours[i]] = static_cast<uint32_t>(i);

  // Rows are padded to whole 4-byte words: 10 pixels at 4 bits make 40 bits, (40 + 31) / 32 = 2
  // words, so 8 bytes.
  uint32_t rowBytes = ((picture.width * bitsPerPixel + 31) / 32) * 4;
  uint32_t dataOffset = 54 + 4 * paletteSize;
  uint32_t dataSize = rowBytes * picture.height;

  out.push_back('B');
  out.push_back('M');
  put32(out, dataOffset + dataSize);
  put32(out, 0);
  put32(out, dataOffset);
  put32(out, 40);
  put32(out, picture.width);
  put32(out, picture.height);
  put16(out, 1);
  put16(out, bitsPerPixel);
  put32(out, 0); // BI_RGB
  put32(out, dataSize);
  put32(out, 2835); // 72 dpi
  put32(out, 2835);
  put32(out, paletteSize);
  put32(out, 0);

  for (uint32_t i = 0; i < paletteSize; ++i) {
    uint32_t c = i < colours.size() ? colours[i] : 0;
    out.push_back(c & 0xFF);
    out.push_back((c >> 8) & 0xFF);
    out.push_back((c >> 16) & 0xFF);
    out.push_back(0);
  }

  for (int y = picture.height - 1; y >= 0; --y) {
    std::vector<unsigned char> row(rowBytes, 0);
    for (int x = 0; x < picture.width; ++x) {
      uint32_t c = pixelAt(picture, x, y);
      if (bitsPerPixel == 24 || bitsPerPixel == 32) {
        size_t at = static_cast<size_t>(x) * (bitsPerPixel / 8);
        // At 32 bits the fourth byte keeps the 0 the row was filled with.
        row[at] = c & 0xFF;
        row[at + 1] = (c >> 8) & 0xFF;
        row[at + 2] = (c >> 16) & 0xFF;
        continue;
      }
      uint32_t index = indexOf[c];
      int bit = x * bitsPerPixel;
      // At 4 bits, x = 3 starts at bit 12: byte 1, shift 8 - 4 - 4 = 0.
      int shift = 8 - bitsPerPixel - bit % 8; // leftmost pixel in the high bits
      row[bit / 8] |= static_cast<unsigned char>(index << shift);
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}
