// Writes RGBA rows through libpng into memory, with compression settings fixed for stable bytes.
#include "png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

namespace {

// Everything here is plain data: libpng reports errors by longjmp, which must not skip a
// destructor, so the rows and the output vector live in the caller.
bool writeRows(FILE* out, int width, int height, png_bytep* rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // Later libpng errors jump back to this setjmp, so it must run before the calls below. A null
  // info is tested first and takes the same way out.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, out);
  png_set_compression_level(png, 9);
  png_set_compression_mem_level(png, 9);
  png_set_compression_window_bits(png, 15);
  png_set_compression_strategy(png, 0); // Z_DEFAULT_STRATEGY
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
               PNG_FILTER_TYPE_BASE);
  // Only the row pointers are handed over, so the pixel bytes must stay alive until png_write_png
  // returns.
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

} // namespace

// Flattens the pixels into RGBA bytes, four to a pixel, and lets writeRows send them to a stream
// in memory. The alpha list must hold one value per pixel, in the same row order.
std::vector<unsigned char> encodePng(const Picture& picture, const std::vector<uint8_t>& alpha) {
  size_t stride = 4 * static_cast<size_t>(picture.width);
  std::vector<unsigned char> raw(stride * static_cast<size_t>(picture.height));
  std::vector<png_bytep> rows(static_cast<size_t>(picture.height));
  for (int y = 0; y < picture.height; ++y) {
    unsigned char* row = raw.data() + stride * static_cast<size_t>(y);
    rows[static_cast<size_t>(y)] = row;
    for (int x = 0; x < picture.width; ++x) {
      size_t i = static_cast<size_t>(y) * picture.width + x;
      // Colour under zero alpha is cleared, so hidden colours such as the key do not reach the
      // file.
      uint32_t c = alpha[i] ? picture.pixels[i] : 0;
      unsigned char* p = row + 4 * static_cast<size_t>(x);
      p[0] = static_cast<unsigned char>(c >> 16);
      p[1] = static_cast<unsigned char>(c >> 8);
      p[2] = static_cast<unsigned char>(c);
      p[3] = alpha[i];
    }
  }

  char* buffer = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&buffer, &size);
  if (!out) return {};
  bool written = writeRows(out, picture.width, picture.height, rows.data());
  // The stream sets buffer and size for good only on a flush or close, so closing comes before the
  // copy.
  bool closed = std::fclose(out) == 0;
  std::vector<unsigned char> bytes;
  if (written && closed) bytes.assign(buffer, buffer + size);
  // The stream's buffer belongs to the caller and is freed whether or not the encoding worked.
  std::free(buffer);
  return bytes;
}

// Turns the key colour into alpha 0 and other colours into 255, then uses the overload above.
std::vector<unsigned char> encodePng(const Picture& picture) {
  std::vector<uint8_t> alpha(picture.pixels.size());
  for (size_t i = 0; i < alpha.size(); ++i)
    alpha[i] = picture.pixels[i] == KeyColour ? 0 : 255;
  return encodePng(picture, alpha);
}
