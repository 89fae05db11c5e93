// The BMP reader: a picture's size from its header, then its pixels into a black picture.
#include "assets/asset_files.h"
#include "assets/sprites.h"
#include "platform/recorder.h"

#include <cstdlib>
#include <string>

namespace {

constexpr size_t HeadersSize = PictureHeaderBytes; // file header 14 + info header 40
constexpr size_t MaxPaletteEntries = 256;
// All pictures loaded at once may take this much: far above any real pack (ours needs about
// 8 MB), and a picture that would pass it is one whose memory cannot be had. Without it a
// list naming one huge picture many times took memory without end.
constexpr uint64_t PictureBudget = uint64_t{1} << 30;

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

uint64_t pictureBytes(int32_t width, int32_t height) {
  return static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * sizeof(uint32_t);
}

std::string sizeProblem(int32_t width, int32_t height) {
  if (height < 0)
    return "stored top-down (height " + std::to_string(height) +
           "); only bottom-up pictures are read";
  return "size " + std::to_string(width) + " x " + std::to_string(height) + "; only 1 to " +
         std::to_string(MaxImageWidth) + " x 1 to " + std::to_string(MaxImageHeight) + " is read";
}

std::string budgetProblem(int32_t width, int32_t height) {
  if (imageBytesInUse() + pictureBytes(width, height) <= PictureBudget) return "";
  return "its " + std::to_string(pictureBytes(width, height) >> 20) + " MiB would pass the " +
         std::to_string(PictureBudget >> 20) + " MiB that all pictures may take";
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

std::string readBmpInto(const unsigned char* bytes, size_t size, Image& image) {
  ByteSpan file{bytes, bytes ? size : 0};
  if (byteAt(file, 0) != 'B' || byteAt(file, 1) != 'M') return "does not begin with \"BM\"";
  uint32_t infoSize = le32(file, 14);
  if (infoSize != 40)
    return "info header of " + std::to_string(infoSize) + " bytes; only 40 is read";
  int bitsPerPixel = static_cast<int>(le16(file, 28));
  if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24 &&
      bitsPerPixel != 32)
    return std::to_string(bitsPerPixel) + " bits per pixel; only 1, 4, 8, 24 and 32 are read";
  uint32_t compression = le32(file, 30);
  if (compression != 0)
    return "compression " + std::to_string(compression) + "; only uncompressed pixels are read";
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
  uint64_t rowPixelBytes = (static_cast<uint64_t>(width) * bitsPerPixel + 7) / 8;
  int wholeRows = 0;
  for (int fileRow = 0; fileRow < height; ++fileRow) {
    uint64_t rowStart = pixelOffset + stride * static_cast<uint64_t>(fileRow);
    if (rowStart >= file.size) break;
    uint64_t left = file.size - rowStart;
    uint64_t rowBytes = left < stride ? left : stride;
    if (left >= rowPixelBytes) ++wholeRows;
    uint32_t* out = image.pixels + static_cast<size_t>(height - 1 - fileRow) * width;
    decodeRow(file, rowStart, rowBytes, bitsPerPixel, palette, paletteEntries, out, width);
  }
  if (wholeRows < height)
    return "pixel data ends after " + std::to_string(wholeRows) + " of " + std::to_string(height) +
           " rows";
  return "";
}

Image* pictureFromBytes(const unsigned char* bytes, size_t size, std::string& why) {
  ByteSpan file{bytes, bytes ? size : 0};
  int32_t width = les32(file, 18);
  int32_t height = les32(file, 22);
  why.clear();
  if (!sizeInRange(width, height)) {
    why = sizeProblem(width, height);
    return nullptr;
  }
  why = budgetProblem(width, height);
  if (!why.empty()) return nullptr;
  // No memory for the picture counts as a picture that did not load.
  Image* image = createImage(width, height);
  if (!image) {
    why = "no memory for its " + std::to_string(pictureBytes(width, height) >> 20) + " MiB";
    return nullptr;
  }
  why = readBmpInto(bytes, size, *image);
  return image;
}

Image* pictureFromBytes(const unsigned char* bytes, size_t size) {
  std::string ignored;
  return pictureFromBytes(bytes, size, ignored);
}

std::string pictureHeaderRefusal(const unsigned char* header, size_t size, uint64_t& bytesToRead) {
  ByteSpan headerSpan{header, header ? size : 0};
  int32_t width = les32(headerSpan, 18);
  int32_t height = les32(headerSpan, 22);
  bytesToRead = bytesUsed(headerSpan);
  return sizeInRange(width, height) ? budgetProblem(width, height) : sizeProblem(width, height);
}

Image* loadPicture(const char* path) {
  // Notes name the file as it lies in the data folder; listed paths are relative to art/.
  std::string shown = nativePath(path);
  if (shown.empty() || shown[0] != '/') shown = "art/" + shown;
  std::string why;
  unsigned char* header = nullptr;
  size_t headerSize = 0;
  if (!readFilePrefix(path, HeadersSize, header, headerSize, why)) {
    if (!why.empty()) noteAssetProblem(shown, why);
    return nullptr;
  }
  uint64_t used = 0;
  // Refused before its bytes are read: a picture beyond the budget costs nothing.
  why = pictureHeaderRefusal(header, headerSize, used);
  std::free(header);
  if (!why.empty()) {
    noteAssetProblem(shown, why);
    return nullptr;
  }

  unsigned char* bytes = nullptr;
  size_t size = 0;
  size_t limit = used < SIZE_MAX ? static_cast<size_t>(used) : SIZE_MAX;
  Image* image = nullptr;
  if (readFilePrefix(path, limit, bytes, size, why)) {
    recorder::notePackFile(path, bytes, size);
    image = pictureFromBytes(bytes, size, why);
  }
  std::free(bytes);
  if (!why.empty()) noteAssetProblem(shown, why);
  return image;
}
